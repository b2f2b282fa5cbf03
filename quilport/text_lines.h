// An exchange file read a line at a time, so that an import holds one card or row of it and
// never the whole file: a UTF-8 byte order mark dropped, UTF-16 with its byte order mark (as some
// Windows programs save "Unicode" files) made UTF-8, the end-of-file marks (Ctrl-Z) that DOS-era
// programs put after the text dropped.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/files.h"

class text_lines {
public:
    // No line of an exchange file is near this long; a longer one is refused, not held.
    static constexpr std::size_t longest_line = 1 << 20;

    // Reads the open file from its start.
    explicit text_lines(dos_file& file) : file_(&file) {}
    // Reads a text that is at hand whole.
    explicit text_lines(std::string_view text) : rest_(text) {}

    // The next line, without its end (CR LF, LF or CR). False at the end of the text, and at an
    // error: a line longer than longest_line, a NUL byte, a file that could not be read to its
    // end.
    bool next(std::string& line);
    // The number of the line last given, from 1 (or of the line where the error is).
    int number() const { return number_; }
    // Why reading stopped before the end; empty when it did not.
    const std::string& error() const { return error_; }

private:
    bool more();  // decodes the next piece of input onto decoded_; false at its end
    std::size_t raw(char* out, std::size_t size);
    void decode(std::string_view bytes);
    void put(char32_t unit);
    bool fail(const std::string& why);

    dos_file* file_ = nullptr;
    std::string_view rest_;  // of a text at hand
    enum class coding { unknown, utf8, utf16_little, utf16_big } coding_ = coding::unknown;
    std::string odd_byte_;        // half of a UTF-16 unit, waiting for its other half
    char32_t high_half_ = 0;      // a UTF-16 high surrogate, waiting for its low one
    std::size_t held_marks_ = 0;  // Ctrl-Z's held back: dropped if nothing but the end follows
    bool at_end_ = false;
    long read_ = 0;        // bytes of the file read so far
    std::string decoded_;  // UTF-8 not yet given as lines, from decoded_at_
    std::size_t decoded_at_ = 0;
    int number_ = 0;
    std::string error_;
};

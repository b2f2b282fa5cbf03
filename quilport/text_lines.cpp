#include "quilport/text_lines.h"

#include <algorithm>

#include "platform/cp437.h"

namespace {
constexpr std::size_t piece = 64 * 1024;
constexpr char end_mark = '\x1A';
}  // namespace

std::size_t text_lines::raw(char* out, std::size_t size)
{
    if (file_ != nullptr) {
        std::size_t got = file_->read(out, size);
        read_ += static_cast<long>(got);
        return got;
    }
    std::size_t got = std::min(size, rest_.size());
    std::copy_n(rest_.data(), got, out);
    rest_.remove_prefix(got);
    return got;
}

void text_lines::put(char32_t unit)
{
    if (high_half_ != 0) {
        char32_t high = high_half_;
        high_half_ = 0;
        if (unit >= 0xDC00 && unit < 0xE000) {
            append_utf8(decoded_, 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
            return;
        }
        append_utf8(decoded_, 0xFFFD);
    }
    if (unit >= 0xD800 && unit < 0xDC00)
        high_half_ = unit;
    else
        append_utf8(decoded_, unit >= 0xDC00 && unit < 0xE000 ? char32_t{0xFFFD} : unit);
}

void text_lines::decode(std::string_view bytes)
{
    const std::size_t start = decoded_.size();
    if (coding_ == coding::utf8) {
        decoded_.append(bytes);
    } else {
        std::string units = odd_byte_ + std::string(bytes);
        const bool little = coding_ == coding::utf16_little;
        std::size_t at = 0;
        for (; at + 1 < units.size(); at += 2) {
            auto first = static_cast<unsigned char>(units[at]);
            auto second = static_cast<unsigned char>(units[at + 1]);
            put(static_cast<char32_t>(little ? first | second << 8 : first << 8 | second));
        }
        odd_byte_ = units.substr(at);
    }
    // Ctrl-Z's count only at the very end: those held before go back in front of what came.
    if (decoded_.size() > start) {
        decoded_.insert(start, held_marks_, end_mark);
        held_marks_ = 0;
    }
    while (!decoded_.empty() && decoded_.back() == end_mark && decoded_.size() > decoded_at_) {
        decoded_.pop_back();
        ++held_marks_;
    }
}

bool text_lines::more()
{
    if (at_end_)
        return false;
    std::string bytes(piece, '\0');
    std::size_t got = raw(bytes.data(), bytes.size());
    bytes.resize(got);
    if (coding_ == coding::unknown) {
        // The byte order mark decides, so the first piece must hold three bytes if the file does.
        while (bytes.size() < 3) {
            char extra[3];
            std::size_t added = raw(extra, 3 - bytes.size());
            if (added == 0)
                break;
            bytes.append(extra, added);
        }
        std::string_view head = bytes;
        if (head.substr(0, 2) == "\xFF\xFE" || head.substr(0, 2) == "\xFE\xFF") {
            coding_ = head[0] == '\xFF' ? coding::utf16_little : coding::utf16_big;
            bytes.erase(0, 2);
        } else if (head.size() >= 2 && (head[0] == '\0') != (head[1] == '\0')) {
            // UTF-16 without its mark: a text file's first character is no NUL, so a NUL in
            // either of the first two bytes is half of a UTF-16 unit of a Latin letter.
            coding_ = head[1] == '\0' ? coding::utf16_little : coding::utf16_big;
        } else {
            coding_ = coding::utf8;
            if (head.substr(0, 3) == "\xEF\xBB\xBF")
                bytes.erase(0, 3);
        }
    }
    if (bytes.empty()) {
        at_end_ = true;
        // A read that fails looks like the end: the file's length tells them apart.
        if (file_ != nullptr && file_->length() > read_)
            error_ = "the file could not be read to its end";
        if (high_half_ != 0) {
            high_half_ = 0;
            append_utf8(decoded_, 0xFFFD);
        }
        return decoded_.size() > decoded_at_;
    }
    decode(bytes);
    return true;
}

bool text_lines::fail(const std::string& why)
{
    error_ = why;
    return false;
}

bool text_lines::next(std::string& line)
{
    if (!error_.empty())
        return false;
    for (;;) {
        const std::size_t end = decoded_.find_first_of("\r\n", decoded_at_);
        // A CR at the end of what is decoded may be the first half of a CR LF.
        const bool whole = end != std::string::npos &&
                           (decoded_[end] == '\n' || end + 1 < decoded_.size() || at_end_);
        if (whole || (at_end_ && decoded_at_ < decoded_.size())) {
            const std::size_t stop = whole ? end : decoded_.size();
            ++number_;
            if (stop - decoded_at_ > longest_line)
                return fail("a line longer than 1 MB, which no exchange file has");
            line.assign(decoded_, decoded_at_, stop - decoded_at_);
            decoded_at_ =
                !whole ? stop
                : decoded_[end] == '\r' && end + 1 < decoded_.size() && decoded_[end + 1] == '\n'
                    ? end + 2
                    : end + 1;
            if (line.find('\0') != std::string::npos)
                return fail("a NUL byte: this is no text file");
            return true;
        }
        if (decoded_.size() - decoded_at_ > longest_line) {
            ++number_;
            return fail("a line longer than 1 MB, which no exchange file has");
        }
        // What was given goes, so the buffer holds one line and a piece at the most.
        decoded_.erase(0, decoded_at_);
        decoded_at_ = 0;
        if (!more() && decoded_.empty())
            return false;
        if (!error_.empty()) {
            ++number_;
            return false;
        }
    }
}

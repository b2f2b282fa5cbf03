// Finding a contact or an event by any of its text: the text looked for, prepared once, and the
// record files read through in large blocks. The contact manager's Alt-F and quilport's find
// both search here, so a text finds the same records in both.
//
// A text is found in a field when it stands there with letters compared without regard to case
// and, for the code page's accented letters, to their accents (ü as u, Ñ as n), and never across
// the end of a field. A text of digits alone is also found in a phone field whose digits, with its
// punctuation and blanks taken out, hold it: "5550123" finds "(217) 555-0123".
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/files.h"

// One text field of a record: where it starts and its size with the NUL in its last byte.
struct search_field {
    uint16_t offset;
    uint16_t size;
    bool phone;  // digits alone are also looked for without its punctuation
};

// The fields of a record kind, and for each byte of the record where the text of its field ends
// (0 on a NUL), so a match is held inside its field with one look-up.
struct record_layout {
    static constexpr std::size_t max_size = 512;
    std::size_t size;
    const search_field* fields;
    std::size_t field_count;
    uint16_t field_end[max_size];
};

// All 14 fields of a contact; the date, company and comment of an event.
extern const record_layout contact_layout;
extern const record_layout event_layout;

// The text looked for, in code page bytes. Blanks around it are not part of it.
class search_text {
public:
    // Longer than any field of either record: such a text finds nothing.
    static constexpr std::size_t max_length = 147;

    explicit search_text(std::string_view text);
    // Nothing but blanks: nothing to look for.
    bool empty() const { return length_ == 0; }

    // Whether the record (layout.size bytes) holds the text in one of its fields.
    bool matches(const char* record, const record_layout& layout) const;
    // The index of the first of `count` records laid end to end that holds the text, or `count`.
    std::size_t first_match(const char* records, std::size_t count,
                            const record_layout& layout) const;

private:
    std::size_t first_plain(const char* records, std::size_t count,
                            const record_layout& layout) const;
    bool in_phone_digits(const char* record, const record_layout& layout) const;
    bool plain_at(const char* bytes, std::size_t at, const record_layout& layout) const;

    unsigned char folded_[max_length];  // the text as fold_letter() gives it
    std::size_t length_ = 0;
    bool too_long_ = false;
    bool digits_only_ = false;
    // The bytes a match may start with: the first letter in both cases, and every byte of the
    // upper half when one of its accented letters folds to it.
    unsigned char first_lower_ = 0, first_upper_ = 0;
    bool first_in_upper_half_ = false;
};

// A byte compared as search_text compares it: a letter lower-cased, an accented letter of the
// code page as its plain letter (æ and Æ, which have none, as æ), anything else as it is.
unsigned char fold_letter(unsigned char ch);

// Calls `found` with the number and the bytes of each record of `first` .. `last` (1-based) of
// `file` that holds `text`, in order, for as long as it returns true. The file is read from
// `first` on in blocks of about a mebibyte, into one buffer. False when the file could not be
// read to `last`.
bool search_records(dos_file& file, const record_layout& layout, const search_text& text,
                    uint32_t first, uint32_t last,
                    const std::function<bool(uint32_t number, const char* record)>& found);

// The number of the first record after `after` of the `total` records of the file `dos_path`
// that holds `text`, going on from record 1 after the last once, so record `after` itself comes
// last; 0 when none does (or the file cannot be read).
uint32_t find_next_record(const char* dos_path, const record_layout& layout,
                          const search_text& text, uint32_t after, uint32_t total);

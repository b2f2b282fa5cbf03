// A contact as the exchange formats carry it: every field of a `profile` as UTF-8 text without
// its padding, the dates as ISO dates (yyyy-mm-dd) and the notes as lines.
//
// values_of and profile_of are each other's inverse for every record the contact screens can
// write, so an export read back gives the same bytes.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "core/records.h"

enum class field_kind { text, phone, date, notes };

// One field of `profile`: its name (as the reports name it), where it lies and how it is typed.
struct contact_field {
    const char* name;
    std::size_t offset;
    std::size_t size;  // bytes, the NUL included
    field_kind kind;
};

enum field_index : std::size_t {
    f_company,
    f_street,
    f_city,
    f_state,
    f_zip,
    f_phone,
    f_contact,
    f_direct,
    f_fax,
    f_initial,
    f_written,
    f_next,
    f_last,
    f_notes,
    field_count
};

extern const std::array<contact_field, field_count> contact_fields;

struct contact_values {
    std::array<std::string, field_count> value;
    std::string& operator[](field_index f) { return value[f]; }
    const std::string& operator[](field_index f) const { return value[f]; }
};

// What a contact has no field for but people miss first: an e-mail address, a web page, a title.
// It goes into a free row of the notes as "E-mail: ann@example.com", and the export gives such a
// row back as its own property.
enum class extra_kind { email, web, title };
struct notes_extra {
    extra_kind kind;
    std::string value;
    std::string source;  // how the file names it, for the report
};

// "E-mail: ", "Web: ", "Title: ".
const char* extra_label(extra_kind kind);

// Adds each extra to `notes` as a line of its own where the notes have a free row for it (with
// `place`), naming each in `problems` as placed or, without a row, as left out. An extra the
// notes hold already (an export read back) is none of the two.
void place_in_notes(std::string& notes, const std::vector<notes_extra>& extras, bool place,
                    std::vector<std::string>& problems);

// The extras that the note's lines hold, in their order.
std::vector<notes_extra> extras_in_notes(const std::string& notes);

// The values of a stored record. A date that is no real date goes out as the text it holds.
contact_values values_of(const profile& rec);

// The record for imported values. Each value is cut to its field, phone numbers of ten North
// American digits are put in the form (ddd) ddd-dddd, a date is stored as MM/DD/YY and its
// weekday, and the note's lines start the notes' rows of 49. Everything that did not go over as
// it was is described in `problems`, one text per field.
profile profile_of(const contact_values& values, std::vector<std::string>& problems);

// A phone number in the template form when it is ten North American digits (with or without
// its leading 1), else the text as it is.
std::string template_phone(const std::string& text);

// The ISO date of a stored date text, or "" when it holds no real date.
std::string iso_date(const char* date_text);
// The stored date text (MM/DD/YY and the weekday) of an ISO date yyyy-mm-dd, yyyymmdd, or of
// MM/DD/YY or MM/DD/YYYY; false when it is no date of the two-digit years' 1994 to 2093.
bool date_text(const std::string& text, char* date);

// A contact person's name as the first names, the last name and a suffix ("Sr.", "Jr.", "III",
// "PhD"), split at the blanks, so join_name gives the same text back; a name that would not come
// back so (a single word, runs of blanks) is all first name.
struct name_parts {
    std::string first, last, suffix;
};
name_parts split_name(const std::string& contact);

// The parts that are not empty, joined by single blanks.
std::string join_name(const std::vector<std::string>& parts);

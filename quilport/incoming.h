// Contacts read from an exchange file, before they are checked against the family.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "quilport/contact_values.h"
#include "quilport/text_lines.h"

struct incoming_contact {
    int line = 0;    // the file's line where the card or row starts
    int number = 0;  // the card's or row's number, from 1
    contact_values values;
    std::vector<notes_extra> extras;    // e-mail addresses, web pages, titles: for the notes
    std::vector<std::string> problems;  // what of the card or row found no place
};

// What a reader gives: the contacts, or why the file cannot be read (then nothing is used).
struct incoming_file {
    std::vector<incoming_contact> contacts;
    std::string error;  // empty when the file was read
    int error_line = 0;
};

// A file that cannot be read: why, and the line where the reader gave up.
incoming_file unreadable_file(int line, const std::string& message);

// The readers stream: each contact goes here as soon as its card or row is read, so the file is
// never held whole. After an error the contacts given before count for nothing.
using contact_sink = std::function<void(incoming_contact&&)>;

// What a streaming reader ends with: empty `error` when the whole file was read.
struct read_result {
    std::string error;
    int error_line = 0;
};

// A whole text read by a streaming reader into an incoming_file.
incoming_file read_whole_text(std::string_view text,
                              read_result (*reader)(text_lines&, const contact_sink&));

// A phone number of a card or row, with what it says it is.
enum class phone_kind { work, direct, mobile, fax, home_fax, other, home };
struct phone_candidate {
    std::string number;
    phone_kind kind;
    std::string label;       // how the file names it, for the report
    bool preferred = false;  // marked as the one to call
};

// Fills the main phone, the direct line and the fax. The fax: a work fax before a home one. The
// direct line: the number marked as this program's direct line, else the one marked preferred
// when another is left for the main phone, else the first mobile. The main phone: a work number,
// else another that is no home number, else a home number. A field still empty then takes what
// is left, the direct line a home number only when it is the only one left. Numbers that find no
// field are reported.
void take_phones(const std::vector<phone_candidate>& phones, incoming_contact& out);

struct address_candidate {
    std::string street, city, state, zip;
    bool work = false;
    std::string label;
    std::vector<std::string> left_out;  // parts the contact has no field for: "country \"USA\""
};

// Fills street, city, state and zip from the first work address, else the first address; the
// others are reported.
void take_address(const std::vector<address_candidate>& addresses, incoming_contact& out);

// The contact person and the company from a card's or row's names: a person without a company
// (as phones export people) becomes the company.
void take_names(const std::string& company, const std::string& person, incoming_contact& out);

// Test contacts, the one way every test builds them: record fields filled as the program fills
// them, a contact made from its company, and the bytes the contact and list files hold.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "core/dates.h"
#include "core/records.h"

// Fills a record field: the text, blanks up to its capacity, the NUL in its last byte.
inline void put_text(char* field, std::size_t size, std::string_view text)
{
    std::memset(field, ' ', size - 1);
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
    field[size - 1] = '\0';
}
template <std::size_t size>
void put_text(char (&field)[size], std::string_view text)
{
    put_text(field, size, text);
}

// A contact with nothing but its company, as the add form stores one left blank elsewhere.
inline profile blank_contact(std::string_view company)
{
    profile p;
    for (auto [field, size] : {std::pair<char*, std::size_t>{p.company, sizeof p.company},
                               {p.street, sizeof p.street},
                               {p.city, sizeof p.city},
                               {p.state, sizeof p.state},
                               {p.zip, sizeof p.zip},
                               {p.phone, sizeof p.phone},
                               {p.contact, sizeof p.contact},
                               {p.direct, sizeof p.direct},
                               {p.fax, sizeof p.fax},
                               {p.initial, sizeof p.initial},
                               {p.written, sizeof p.written},
                               {p.next, sizeof p.next},
                               {p.last, sizeof p.last},
                               {p.notes, sizeof p.notes}})
        put_text(field, size, "");
    put_text(p.company, company);
    return p;
}

// A complete contact whose fields are made from its company, so a record that lands with its
// neighbour's bytes shows. `next` is "MM/DD/YY" and gets its weekday; written and last are blank.
inline profile contact(std::string_view company, std::string_view next = "")
{
    const std::string name(company);
    profile p = blank_contact(company);
    put_text(p.street, "1 " + name + " Street");
    put_text(p.city, "City of " + name);
    put_text(p.state, "NY");
    put_text(p.zip, "10001");
    put_text(p.phone, "(212) 555-0100");
    put_text(p.contact, "Boss of " + name);
    put_text(p.direct, "(212) 555-0101");
    put_text(p.fax, "(212) 555-0102");
    put_text(p.initial, "01/02/95 Mon");
    put_text(p.next, next);
    if (!next.empty())
        cat_day(p.next);
    put_text(p.notes, "Notes on " + name);
    return p;
}

inline std::string bytes_of(const profile& p)
{
    return {reinterpret_cast<const char*>(&p), sizeof p};
}

// One line of the company name list: 49 characters, CR, CR, LF.
inline std::string list_line(std::string_view company)
{
    std::string line(company);
    line.resize(49, ' ');
    return line + "\r\r\n";
}

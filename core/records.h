// core/: what every program shares that draws nothing: these records, the settings slots and
// program files, dates, the due-event scan, text helpers, the password digest and crash-safe
// record files. It uses only platform/.
//
// The records every program shares, laid out byte for byte as they are stored.
#pragma once

#include <cstddef>
#include <type_traits>

// A contact: 14 blank-padded text fields, each ending in a NUL in its last byte.
struct profile {
    char company[50];
    char street[50];
    char city[22];
    char state[3];
    char zip[11];
    char phone[15];
    char contact[50];
    char direct[15];
    char fax[15];
    char initial[13];
    char written[13];
    char next[13];
    char last[13];
    char notes[148];
};

// An event: a dated message for the company it belongs to.
struct e {
    char date[13];
    char company[50];
    char comment[59];
};

// Which contact fields a printed contact sheet shows: 1 printed, 0 left out.
struct permission {
    char company, street, city, state, zip, phone, contact, direct, fax, initial, written, next,
        last, notes;
};

static_assert(sizeof(profile) == 431 && std::is_trivially_copyable_v<profile>);
static_assert(offsetof(profile, street) == 50 && offsetof(profile, city) == 100 &&
              offsetof(profile, state) == 122 && offsetof(profile, zip) == 125 &&
              offsetof(profile, phone) == 136 && offsetof(profile, contact) == 151 &&
              offsetof(profile, direct) == 201 && offsetof(profile, fax) == 216 &&
              offsetof(profile, initial) == 231 && offsetof(profile, written) == 244 &&
              offsetof(profile, next) == 257 && offsetof(profile, last) == 270 &&
              offsetof(profile, notes) == 283);
static_assert(sizeof(e) == 122 && offsetof(e, company) == 13 && offsetof(e, comment) == 63 &&
              std::is_trivially_copyable_v<e>);
static_assert(sizeof(permission) == 14 && offsetof(permission, notes) == 13);

// Puts the NUL back into the last byte of every field, so that a damaged record read from a
// file can never run over a field.
void terminate_strings(profile& rec);
void terminate_strings(e& rec);

// quilport's commands. Export and import return the exit status: 0 when everything went over,
// 1 when something was skipped or shortened (each named on standard error), 2 on an error
// (nothing written). Find returns 0 when it printed a contact, 1 when none matched, 2 on an
// error.
#pragma once

#include <string>

#include "quilport/family_files.h"

enum class exchange_format { vcard, csv, ics };

struct export_request {
    exchange_format format;
    family_paths paths;
    std::string output = "-";  // a file, or "-" for standard output
    bool todo = false;         // ics: to-dos instead of events
};

struct import_request {
    exchange_format format;  // vcard or csv: contacts; ics: events
    family_paths paths;
    std::string input;
    bool dry_run = false;  // report what would happen, write nothing
    bool extras = true;    // e-mail addresses, web pages and titles into free notes rows
};

struct find_request {
    family_paths paths;
    std::string text;   // as given on the command line (UTF-8)
    bool mutt = false;  // the lines a mail program's query command reads
};

int export_family(const export_request& request);
int import_family(const import_request& request);
// Prints each contact that holds the text, reading the contact file only: no lock, no write.
int find_contacts(const find_request& request);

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

// sync: one family with a CardDAV address book and, if given, a CalDAV calendar. 0 when both
// sides agree, 1 when something was reported (a conflict, a value cut), 2 on an error with
// nothing changed here.
struct sync_request {
    family_paths paths;
    std::string contacts_url;
    std::string events_url;  // "" for none
    bool dry_run = false;    // say what would change on each side, change nothing
    bool todo = false;       // events go to the calendar as to-dos
    std::string cacert;      // the certificates to trust instead of the system's
    long timeout = 30;       // seconds without an answer that fail a request
};

int export_family(const export_request& request);
int import_family(const import_request& request);
// Prints each contact that holds the text, reading the contact file only: no lock, no write.
int find_contacts(const find_request& request);
int sync_family(const sync_request& request);

// The new contact file of an import, worked out in memory before anything is written.
#pragma once

#include <string>
#include <vector>

#include "core/records.h"
#include "quilport/incoming.h"

struct import_plan {
    std::vector<profile> records;      // the whole new contact file
    std::size_t added = 0;             // how many of them are new
    std::vector<std::string> reports;  // one line per field not taken as it was, or record skipped
};

// An incoming contact made into its record as soon as it is read, so that an import holds
// records, as the family does, and not the texts they came from. Its extras go into the notes
// where there is room, unless `extras` is false.
struct prepared_contact {
    int line = 0;
    int number = 0;
    profile rec;
    std::vector<std::string> problems;  // the card's or row's own, then what profile_of reports
};
prepared_contact prepare_contact(const incoming_contact& in, bool extras = true);

// Places the incoming contacts among `existing` as the add form would: each goes before the
// first contact of the family whose upper-cased company is equal or greater; the new ones that
// meet in one place stand in upper-cased order, and those equal when upper-cased keep the file's
// order. A contact without a company, or whose company is in the family or earlier in the file
// exactly, is skipped. Reports start "SOURCE:LINE: UNIT N: ".
import_plan plan_import(const std::vector<profile>& existing,
                        std::vector<prepared_contact> incoming, const std::string& source,
                        const std::string& unit);
import_plan plan_import(const std::vector<profile>& existing,
                        const std::vector<incoming_contact>& incoming, const std::string& source,
                        const std::string& unit);

// Where an import's new contacts go among the family's, worked out before anything is written.
#pragma once

#include <array>
#include <deque>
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

// The companies of the family's contacts, in the file's order: all the placement reads of them.
using company_text = std::array<char, sizeof(profile::company)>;

// Where the new contacts of an import go among the family's, worked out from the companies
// alone, so the family's records need not be held while the new file is written.
struct import_placement {
    std::vector<std::size_t> order;   // the incoming contacts that go in, in their new order
    std::vector<std::size_t> before;  // for each of them, how many family contacts precede it
    std::vector<std::string> reports;
};

// Places the incoming contacts among the family's as the add form would: each goes before the
// first contact of the family whose upper-cased company is equal or greater; the new ones that
// meet in one place stand in upper-cased order, and those equal when upper-cased keep the file's
// order. A contact without a company, or whose company is in the family or earlier in the file
// exactly, is skipped. Reports start "SOURCE:LINE: UNIT N: ".
import_placement place_import(const std::vector<company_text>& family,
                              const std::deque<prepared_contact>& incoming,
                              const std::string& source, const std::string& unit);

// Calls family(k) for each of the family's `count` contacts (from 0) and added(i) for each new
// one (its index among the incoming), in the order of the new contact file, until one of them
// returns false; true when none did.
template <typename Family, typename Added>
bool in_merged_order(const import_placement& placement, std::size_t count, Family&& family,
                     Added&& added)
{
    std::size_t k = 0;
    for (std::size_t j = 0; j < placement.order.size(); ++j) {
        for (; k < placement.before[j]; ++k)
            if (!family(k))
                return false;
        if (!added(placement.order[j]))
            return false;
    }
    for (; k < count; ++k)
        if (!family(k))
            return false;
    return true;
}

// place_import and in_merged_order on records held whole: the new contact file in `records`.
import_plan plan_import(const std::vector<profile>& existing,
                        const std::deque<prepared_contact>& incoming, const std::string& source,
                        const std::string& unit);
import_plan plan_import(const std::vector<profile>& existing,
                        const std::vector<incoming_contact>& incoming, const std::string& source,
                        const std::string& unit);

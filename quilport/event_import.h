// The new event file of an iCalendar import, worked out in memory before anything is written.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "core/records.h"
#include "quilport/ics_reader.h"

// The companies of the family's contacts, looked up by a text that begins with one: a calendar
// item that names no company of its own is tied to the contact its SUMMARY starts with.
class company_index {
public:
    explicit company_index(const std::vector<profile>& contacts);
    explicit company_index(const std::string& company_field);  // one company alone
    // The company field (49 characters, blank-padded) of the longest company that `text` (code
    // page bytes) begins with, capitals and small letters alike, followed by no letter or digit;
    // its length in `matched`. "" when there is none.
    std::string company_at_start(const std::string& text, std::size_t& matched) const;

private:
    void add(const std::string& field);
    std::unordered_map<std::string, std::string> by_key_;  // upper-cased company -> the field
};

// An incoming item made into its event record, or left out (`keep` false) with the reason among
// its problems.
struct prepared_event {
    int line = 0;
    int number = 0;
    e rec;
    bool keep = false;
    std::vector<std::string> problems;
};

// The date from DTSTART or DUE; the company from X-QUILLMAR-COMPANY, else the contact's company
// the SUMMARY begins with; the comment from the rest of the SUMMARY (all of it when it does not
// begin with the company), else from DESCRIPTION, cut to its field.
prepared_event prepare_event(const incoming_event& in, const company_index& companies);

struct event_plan {
    std::vector<e> records;            // the whole new event file
    std::size_t added = 0;             // how many of them are new
    std::vector<std::string> reports;  // "SOURCE:LINE: event N: ...", one per problem
};

// Places the kept events among `existing` as the event store inserts them one after another:
// each after every event of its date or earlier, so new events of one date keep the file's
// order after the family's own. An event the family holds already (the same date, company and
// comment) is skipped.
event_plan plan_event_import(const std::vector<e>& existing,
                             const std::vector<prepared_event>& incoming,
                             const std::string& source);

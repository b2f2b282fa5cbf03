// Events as an iCalendar file: one all-day VEVENT per event (or VTODO, due that day), SUMMARY and
// X-QUILLMAR-COMPANY the company, DESCRIPTION the comment.
#pragma once

#include <string>
#include <vector>

#include "core/records.h"

struct ics_options {
    bool todo = false;    // VTODO with DUE instead of VEVENT with DTSTART and DTEND
    std::string uid_key;  // part of every UID: uid_key_of the data directory and the family
    std::string dtstamp;  // the export's moment, UTC, as 20260101T120000Z
};

// The calendar for `events`. An event whose date is no date of the two-digit years' 1994 to
// 2093 is left out and named in `skipped`, with its record number.
std::string calendar_of(const std::vector<e>& events, const ics_options& options,
                        std::vector<std::string>& skipped);

// The current moment in the form DTSTAMP takes.
std::string utc_stamp_now();

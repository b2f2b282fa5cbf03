// iCalendar files as calendar programs write them: folded lines, escaped text, VEVENTs and
// VTODOs among other components (time zones, alarms inside events), several calendars per file.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "quilport/incoming.h"
#include "quilport/text_lines.h"

// One VEVENT or VTODO as the file has it, before it is checked against the family.
struct incoming_event {
    int line = 0;             // the file's line of its BEGIN
    int number = 0;           // the VEVENT's or VTODO's number in the file, from 1
    std::string date;         // the value of DTSTART (a VEVENT) or DUE, else DTSTART (a VTODO)
    std::string date_name;    // which of them, "" when there is neither
    std::string summary;      // the texts in UTF-8, their escapes undone
    std::string description;  //
    std::string company;      // this program's X-QUILLMAR-COMPANY, "" when there is none
    std::vector<std::string> problems;  // what of it can find no place in an event
};

using event_sink = std::function<void(incoming_event&&)>;

// Each VEVENT and VTODO of the file goes to `take` as soon as it is read. A file that does not
// begin with BEGIN:VCALENDAR, a component that does not end, a line that is no content line, or a
// content line longer than 1 MB is an error; the events given before then count for nothing.
read_result read_calendar(text_lines& in, const event_sink& take);

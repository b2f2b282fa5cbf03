/*
 * Builds the text of an iCalendar file in memory from event records, one component for each event
 * with a usable date. calendar_of checks the date, derives an identifier from the record's bytes,
 * and then writes the properties through put_content_line, with field texts turned from the code
 * page into UTF-8 and escaped. The caller supplies the time stamp and the identifier key in the
 * options, so the same events and options give the same identifiers again.
 */
#include "quilport/ics_writer.h"

#include <chrono>
#include <cstring>
#include <ctime>
#include <map>

#include "core/text.h"
#include "quilport/contact_values.h"
#include "quilport/content_lines.h"
#include "quilport/text_codec.h"

namespace {
std::string trimmed_field(const char* field, std::size_t chars)
{
    return code_page_to_utf8(field_text(field, chars));
}

// yyyymmdd of an ISO date.
std::string basic(const std::string& iso)
{
    return iso.substr(0, 4) + iso.substr(5, 2) + iso.substr(8, 2);
}

// Adds one to the day and lets timegm carry it over: 2026-01-31 becomes January 32 and comes out
// as 20260201. timegm works in UTC, so no change to summer time can shift the day.
std::string day_after(const std::string& iso)
{
    std::tm day{};
    day.tm_year = std::stoi(iso.substr(0, 4)) - 1900;
    day.tm_mon = std::stoi(iso.substr(5, 2)) - 1;
    day.tm_mday = std::stoi(iso.substr(8, 2)) + 1;
    day.tm_hour = 12;
    timegm(&day);  // normalises the day past the month's end
    char text[9];
    std::strftime(text, sizeof text, "%Y%m%d", &day);
    return text;
}
}  // namespace

std::string utc_stamp_now()
{
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    // Sixteen characters and the terminator; strftime needs room for both.
    char text[17];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

std::string calendar_of(const std::vector<e>& events, const ics_options& options,
                        std::vector<std::string>& skipped)
{
    std::string out;
    put_content_line(out, "BEGIN:VCALENDAR");
    put_content_line(out, "VERSION:2.0");
    put_content_line(out, "PRODID:-//Quillmar//quilport//EN");
    put_content_line(out, "CALSCALE:GREGORIAN");
    std::map<std::string, int> seen;  // identical events get identifiers of their own
    const char* kind = options.todo ? "VTODO" : "VEVENT";
    for (std::size_t n = 0; n < events.size(); ++n) {
        const e& ev = events[n];
        char date[13];
        // Both steps must succeed: the eight stored characters have to form a date, and that date
        // an ISO one. Otherwise `iso` stays empty and the event is skipped.
        std::string iso = date_text(std::string(ev.date, 8), date) ? iso_date(date) : "";
        if (iso.empty()) {
            skipped.push_back("event " + std::to_string(n + 1) + " (" +
                              trimmed_field(ev.company, sizeof ev.company - 1) + "): date \"" +
                              trimmed_field(ev.date, sizeof ev.date - 1) +
                              "\" is no date from 1994 to 2093: left out");
            continue;
        }
        // The whole record is the key, so a change to any of its bytes gives the event another
        // UID.
        std::string key(reinterpret_cast<const char*>(&ev), sizeof ev);
        // 0 for the first of several identical events, 1 for the second; without it they would
        // share a UID and a calendar program could take them for one.
        int copy = seen[key]++;
        put_content_line(out, std::string("BEGIN:") + kind);
        // The zero byte parts the two keys, so that "ab" with "c" and "a" with "bc" do not run
        // together into the same input.
        put_content_line(
            out,
            "UID:" + stable_uid(options.uid_key + '\0' + key + std::to_string(copy)) + "@quillmar");
        put_content_line(out, "DTSTAMP:" + options.dtstamp);
        if (options.todo) {
            put_content_line(out, "DUE;VALUE=DATE:" + basic(iso));
            put_content_line(out, "STATUS:NEEDS-ACTION");
        } else {
            put_content_line(out, "DTSTART;VALUE=DATE:" + basic(iso));
            // DTEND is exclusive in iCalendar, so a one-day event ends on the following date.
            put_content_line(out, "DTEND;VALUE=DATE:" + day_after(iso));
            // Marks the day as free, so the event does not block it in the calendar's busy time.
            put_content_line(out, "TRANSP:TRANSPARENT");
        }
        const std::string company = escape_text(trimmed_field(ev.company, sizeof ev.company - 1));
        put_content_line(out, "SUMMARY:" + company);
        // The company itself, which an import takes before anything a SUMMARY begins with.
        put_content_line(out, "X-QUILLMAR-COMPANY:" + company);
        // Tested after trimming, so a comment of blanks gives no DESCRIPTION.
        std::string comment = trimmed_field(ev.comment, sizeof ev.comment - 1);
        if (!comment.empty())
            put_content_line(out, "DESCRIPTION:" + escape_text(comment));
        put_content_line(out, std::string("END:") + kind);
    }
    put_content_line(out, "END:VCALENDAR");
    return out;
}

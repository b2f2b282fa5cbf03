/*
 * Both functions read the event file block by block and compare with cmp_date, but count_due
 * relies on date order and stops at the first later record, while has_due_event searches on until
 * one is due.
 */
#include "core/due_events.h"

#include <cstddef>

#include "core/dates.h"
#include "core/records.h"
#include "platform/files.h"

uint32_t count_due(const char* event_file_name, const char* day)
{
    // The due events are the leading stretch of the file; it is read in blocks up to the first
    // record dated after the day.
    constexpr std::size_t event_size = sizeof(e);
    static char block[event_size * 256];
    dos_file in(event_file_name, "rb");
    uint32_t due = 0;
    for (;;) {
        std::size_t got = in.read(block, sizeof block);
        // A tail shorter than one record is not counted.
        for (std::size_t at = 0; at + event_size <= got; at += event_size) {
            if (cmp_date(block + at, day) > 0)
                return due;
            ++due;
        }
        if (got < sizeof block)
            return due;
    }
}

bool has_due_event(const char* event_file_name, const char* day)
{
    constexpr std::size_t event_size = sizeof(e);
    static char block[event_size * 4096];
    dos_file in(event_file_name, "rb");
    for (;;) {
        std::size_t got = in.read(block, sizeof block);
        for (std::size_t at = 0; at < got; at += event_size) {
            char date[16] = {};
            for (std::size_t i = 0; i < sizeof date - 1 && at + i < got; ++i) {
                char ch = block[at + i];
                if (ch == ' ' || ch == '\0')
                    break;
                date[i] = ch;
            }
            // A record starting with a blank leaves date all NULs: its year parses as -48 * 10 -
            // 48 = -528, earlier than any real day, so it counts as due.
            if (cmp_date(date, day) <= 0)
                return true;
        }
        if (got < sizeof block)
            return false;
    }
}

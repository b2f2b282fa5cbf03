/*
 * Keeps the reports' place on the paper in `printing::line`, where 1 means a fresh page. Body
 * lines are counted up to the limit of end_of_page, then new_page resets the count and feeds the
 * next top margin. The fault flag set during a write is tested here and passed up as false.
 */
#include "quillmar/print/page_model.h"

#include <algorithm>
#include <cstring>

#include "pop/error_handler.h"
#include "pop/status.h"
#include "quillmar/state.h"

namespace {
// The margin line feeds, each followed by the test of printer_error_flag.
bool top_margin_feeds()
{
    for (int k = 1; k < top_margin; ++k) {
        printing::printer.write("\n");
        if (printer_error_flag != 0) {
            status(1, 7, "@4@ Esc@1@ Main Menu");
            status(73, 7, "@4@F1 @1@Help");
            // Only the stream is closed: the flag stays set until the caller's close_printer.
            printing::printer.close();
            return false;
        }
    }
    return true;
}
}  // namespace

void open_printer() { printing::printer.open(); }

void close_printer()
{
    printing::printer.close();
    printer_error_flag = 0;
}

std::string l_mar()
{
    return std::string(static_cast<std::size_t>(std::clamp(left_margin, 0, 20)), ' ');
}

int end_of_page() { return lines_per_page - top_margin - bottom_margin + 1; }

bool first_page() { return top_margin_feeds(); }

bool new_page()
{
    printing::line = 1;
    if (hard_page_break == 1)
        printing::printer.put(12);
    return top_margin_feeds();
}

bool report_head()
{
    if (printing::line == 1)
        return first_page();
    printing::printer.write("\n\n");
    printing::line = static_cast<int16_t>(printing::line + 2);
    return true;
}

bool count_lines(int count)
{
    printing::line = static_cast<int16_t>(printing::line + count);
    return printing::line < end_of_page() || new_page();
}

void report_end()
{
    if (eject_page_when_done == 1) {
        // The next report then starts with a top margin; without the eject it follows after
        // report_head's gap.
        printing::printer.put(12);
        printing::line = 1;
    }
}

std::string as_printed(const char* field, std::size_t size)
{
    std::string text(field, strnlen(field, size));
    // The cast keeps bytes from 128 up, which would be negative as signed chars, from turning
    // blank.
    for (char& ch : text)
        if (static_cast<unsigned char>(ch) < 32)
            ch = ' ';
    return text;
}

std::string rule(int count) { return std::string(static_cast<std::size_t>(count), '\xC4'); }

#include "quillmar/print/page_model.h"

#include <algorithm>
#include <cstring>

#include "pop/error_handler.h"
#include "pop/status.h"
#include "quillmar/state.h"

namespace {
// Whether the top margin of the sheet the paper stands on has been written: on a target that
// gives each job sheets of its own, a page break on a sheet still blank writes only what the
// sheet lacks.
bool margin_on_sheet = false;

// On continuous paper (a file, a printer device) a full page breaks as soon as its last line is
// counted, as the paper has to be moved on for whatever follows. A job of its own (lp, a
// command, a PDF) breaks a full page only when another line comes, so that it never ends on a
// page break, which would come out as an empty sheet.
bool breaks_wait() { return printing::printer.starts_on_fresh_sheet(); }

// The margin line feeds, each followed by the test of printer_error_flag.
bool top_margin_feeds()
{
    margin_on_sheet = true;
    for (int k = 1; k < top_margin; ++k) {
        printing::printer.write("\n");
        if (printer_error_flag != 0) {
            status(1, 7, "@4@ Esc@1@ Main Menu");
            status(73, 7, "@4@F1 @1@Help");
            printing::printer.close();
            return false;
        }
    }
    return true;
}
}  // namespace

void open_printer()
{
    printing::printer.open(printer_paper{printer_paper::kind::sheet, lines_per_page});
    margin_on_sheet = false;
    // A job that comes out on sheets of its own starts at the top of one, whatever the report
    // before left on its own paper.
    if (printing::printer.starts_on_fresh_sheet())
        printing::line = 1;
}

void open_printer(const printer_paper& paper) { printing::printer.open(paper); }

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

// A form feed on a sheet of a job's own that holds nothing of the body would leave it empty:
// the sheet is used as it is, given its top margin when it has none yet.
bool new_page()
{
    bool blank_sheet = printing::line == 1;
    printing::line = 1;
    if (breaks_wait() && blank_sheet)
        return margin_on_sheet || top_margin_feeds();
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

bool page_test() { return printing::line < end_of_page() || breaks_wait() || new_page(); }

bool begin_line() { return !breaks_wait() || printing::line < end_of_page() || new_page(); }

bool count_lines(int count)
{
    printing::line = static_cast<int16_t>(printing::line + count);
    return page_test();
}

// The eject of a job of its own is left out on a sheet that holds nothing of the body: the job's
// end puts the paper out all the same.
void report_end()
{
    if (eject_page_when_done != 1)
        return;
    if (!(breaks_wait() && printing::line == 1))
        printing::printer.put(12);
    printing::line = 1;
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

// What every report shares: the printer stream's opening and closing, and the page model of the
// contact list, the contact sheets and the event reports (labels and envelopes have none):
// `top_margin` - 1 line feeds at the top of a page, a body of `end_of_page` - 1 lines, a form
// feed between pages when `hard_page_break` is 1 and at the end of a report when
// `eject_page_when_done` is 1. The paper's position `printing::line` carries over from one report
// to the next on continuous paper (a file or a printer device); a target that gives each job
// sheets of its own (lp, a command, a PDF) starts every report at the top of a sheet and sends
// no form feed that would leave a sheet empty.
#pragma once

#include <string>

#include "platform/printer.h"

// Starts the report's job on the printing::printer, on sheets of `lines_per_page` lines.
void open_printer();
// Starts a job that has no page model (labels, envelopes) on its own paper.
void open_printer(const printer_paper& paper);
// Ends the job. No report leaves a given-up fault behind it: `printer_error_flag` is 0 again.
void close_printer();

// `left_margin` blanks, 0 to 20 of them, before the text of each body line.
std::string l_mar();
// The value of `printing::line` at which a new page starts.
int end_of_page();

// The top margin of the first page, and a page break followed by the next top margin. Both
// test `printer_error_flag` after each margin line feed; when the user gave the printer up they
// show the main menu's legend, close the printer and give false: the report writes nothing
// more.
bool first_page();
bool new_page();

// The head of the reports but one: the first page's margin on a fresh page, else a gap of two
// lines after the report before. False as first_page.
bool report_head();
// Counts `count` body lines and tests the page (page_test); false as new_page.
bool count_lines(int count);
// The page test after a body line or a field left out: a full body breaks the page now on
// continuous paper, and before the next line (begin_line) on sheets of a job's own.
bool page_test();
// Before a body line that a page test may have found no room for: the page break that waited.
bool begin_line();
// The form feed that ends a report when the settings ask for one.
void report_end();

// A stored field for the printer: up to its NUL, with bytes below 32 as blanks, so a damaged
// record cannot move the paper.
std::string as_printed(const char* field, std::size_t size);
template <std::size_t n>
std::string as_printed(const char (&field)[n])
{
    return as_printed(field, n);
}

// The rule character, `count` times.
std::string rule(int count);

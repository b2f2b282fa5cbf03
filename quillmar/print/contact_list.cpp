/*
 * Prints one line per contact, reading the contacts in order into the shared `record` and so
 * overwriting what it held. print_list() opens the printer and saves and restores the status line
 * around the run; print_body() stops as soon as a page step fails, without the report's ending,
 * and the printer is still closed.
 */
#include "quillmar/print/contact_list.h"

#include "core/dates.h"
#include "pop/error_handler.h"
#include "pop/status.h"
#include "quillmar/print/page_model.h"
#include "quillmar/state.h"
#include "quillmar/store/contact_store.h"

namespace {
void print_body(const std::string& margin)
{
    printing::printer.printf("\n\r%sList of companies in contact database as of %s.\n\r",
                             margin.c_str(), today);
    printing::printer.printf("%s%s\n\r", margin.c_str(), rule(57).c_str());
    // Three line feeds went out above: one before the heading, one after it and one after the
    // rule.
    printing::line = static_cast<int16_t>(printing::line + 3);
    contact_reader contacts;
    for (uint32_t k = 1; k <= total; ++k) {
        if (!contacts.next(record))
            terminate_strings(record);  // as load_record leaves a record it could not read
        if (!begin_line())
            return;
        printing::printer.printf("\n\r%s%s", margin.c_str(), as_printed(record.company).c_str());
        if (record.next[0] != ' ')
            printing::printer.printf("Next: %s", as_printed(record.next).c_str());
        if (!count_lines(1))
            return;
    }
    report_end();
}
}  // namespace

void print_list()
{
    open_printer();
    if (printer_error_flag != 0) {
        close_printer();
        return;
    }
    store_status();
    status(1, 7, "@0@ Printing list of all contacts...");
    if (report_head())
        print_body(l_mar());
    close_printer();
    replace_status();
}

#include "quillmar/print/event_reports.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "core/dates.h"
#include "platform/console.h"
#include "pop/error_handler.h"
#include "pop/pop.h"
#include "pop/status.h"
#include "quillmar/fields/date_entry.h"
#include "quillmar/help_pages.h"
#include "quillmar/print/page_model.h"
#include "quillmar/state.h"
#include "quillmar/store/event_store.h"

namespace {
// The lines of one event end with their line feeds, so the first block of a page stands right
// below the top margin.
void print_block(const std::string& margin)
{
    printing::printer.printf("%s%s    Company: %s\n\r", margin.c_str(),
                             as_printed(event.date).c_str(), as_printed(event.company).c_str());
    printing::printer.printf("%sComment: %s\n\n\r", margin.c_str(),
                             as_printed(event.comment).c_str());
    printing::line = static_cast<int16_t>(printing::line + 3);
}

// Prints the events of the file from the first one that `from` lets in, for as long as `upto`
// does; the file is in date order, so the first event beyond the range ends the scan.
template <typename From, typename Upto>
void print_event_blocks(From from, Upto upto)
{
    const std::string margin = l_mar();
    events.open(event_file, "rb");
    for (uint32_t k = 1; k <= event_total; ++k) {
        load_event(k);
        if (!from())
            continue;
        if (!upto())
            break;
        if (printing::line + 1 > end_of_page() && !new_page())
            break;
        print_block(margin);
    }
    events.close();
}

// The eject, unless the user gave the printer up at a page break, which closed it.
void end_report()
{
    if (printing::printer.is_open())
        report_end();
}

// The date editor in the window's row `row`; false on Esc.
bool read_date(char* date, int row)
{
    gotoxy(11, row);
    set_attr(0x0A);
    return enter_date(date, 1) == 0;
}
}  // namespace

void print_events()
{
    help_scr = help_pages::event_reports;
    pop_up(28, 11, 24, 4, 7, 14, 2);
    set_attr(0x7F);
    gotoxy(1, 2);
    cputs("Start at: ");
    set_attr(0x0A);
    cputs("            ");
    set_attr(0x7F);
    gotoxy(1, 3);
    cputs("  End at: ");
    char start[13], end[13];
    std::memset(start, ' ', 12);
    std::memset(end, ' ', 12);
    start[12] = end[12] = '\0';
    bool dated = read_date(start, 2);
    if (dated) {
        cat_day(start);
        gotoxy(11, 2);
        set_attr(0x78);
        cputs(start);
        gotoxy(11, 3);
        set_attr(0x0A);
        cputs("             ");
        dated = read_date(end, 3);
    }
    clear_pop();
    if (!dated) {
        help_scr = help_pages::print_menu;
        return;
    }
    cat_day(end);
    store_status();
    status(1, 7, "@0@ Printing events...");
    open_printer();
    if (printer_error_flag == 0 && report_head()) {
        print_event_blocks([&] { return cmp_date(event.date, start) >= 0; },
                           [&] { return cmp_date(event.date, end) < 0; });
        end_report();
    }
    close_printer();
    replace_status();
    help_scr = help_pages::print_menu;
}

void print_todays_events()
{
    store_status();
    status(1, 7, "@0@ Printing today's events...");
    open_printer();
    if (printer_error_flag == 0 && report_head()) {
        const std::string margin = l_mar();
        printing::printer.printf("%sToday's Events -- %s.\n\r", margin.c_str(), today);
        printing::printer.printf("%s%s\n\n\r", margin.c_str(), rule(31).c_str());
        printing::line = static_cast<int16_t>(printing::line + 3);
        print_event_blocks([] { return true; }, [] { return cmp_date(event.date, today) != 1; });
        end_report();
    }
    close_printer();
    replace_status();
}

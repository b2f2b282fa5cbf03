/*
 * Shows the settings as a run of read-only pages in one pop-up window. view_current walks the
 * pages table and hands each row to draw_page, which puts the heading, labels, the row's own
 * values and the footer in place. It then waits for a key: Esc breaks the loop, and both ways out
 * reach clear_pop.
 */
#include "setup/view.h"

#include "platform/console.h"
#include "pop/pop.h"
#include "pop/status.h"
#include "setup/pages.h"

namespace {
struct view_page {
    const char* title;
    const setting_page& settings;
    void (*draw_values)();
    const char* footer;
};

const view_page pages[] = {
    {"VIEW CURRENT SETUP -- User Information\n\r", user_page, draw_user_values,
     "               Press a key for next page..."},
    {"VIEW CURRENT SETUP -- Program Options\n\r", option_page, draw_option_values,
     "               Press a key for next page..."},
    {"VIEW CURRENT SETUP -- Printer\n\r", printer_page, draw_printer_values,
     "             Press a key to return to menu..."},
};

void draw_page(const view_page& page)
{
    draw_heading(page.title, 60);
    draw_labels(page.settings, false);
    page.draw_values();
    gotoxy(1, 14);
    set_attr(0x70);
    cputs(page.footer);
    gotoxy(1, 1);
}
}  // namespace

void view_current()
{
    status(1, 7, " @4@Esc @1@Menu");
    pop_up(10, 5, 60, 15, 7, 14, 2);
    for (const view_page& page : pages) {
        // The first page is drawn into the window just opened; later ones must wipe their
        // predecessor.
        if (&page != pages) {
            set_attr(0x70);
            clrscr();
        }
        draw_page(page);
        int key;
        read_scan(key);
        if (key == 27)
            break;
    }
    clear_pop();
}

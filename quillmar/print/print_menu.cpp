/*
 * Draws the print menu once, keeps a copy of that screen, and runs one report per key until Esc.
 * The copy goes back before each key, so reports may draw over the menu freely. Leaving removes
 * the window and puts up the main menu's status line.
 */
#include "quillmar/print/print_menu.h"

#include "platform/console.h"
#include "platform/keys.h"
#include "pop/pop.h"
#include "pop/status.h"
#include "quillmar/help.h"
#include "quillmar/help_pages.h"
#include "quillmar/print/contact_list.h"
#include "quillmar/print/contact_sheets.h"
#include "quillmar/print/event_reports.h"
#include "quillmar/print/labels.h"
#include "quillmar/state.h"

namespace {
void draw_menu()
{
    status(1, 7, " @4@Esc @1@Main Menu");
    status(73, 7, "@4@F1 @1@Help");
    pop_up(25, 9, 30, 9, 7, 14, 2);
    // The saved screen does not cover `help_scr`: a report that changes it has to set it back to
    // this page, as print_events and print_labels do.
    help_scr = help_pages::print_menu;
    set_attr(0x77);
    putch(' ');
    set_text_color(0);
    cputs("         PRINT MENU\n\r");
    set_text_color(14);
    for (int k = 0; k < 30; ++k)
        putch(0xC4);
    set_text_color(15);
    cputs("\n\r      1 - List Contacts");
    cputs("\n\r      2 - Print Contacts");
    cputs("\n\r      3 - Print Events");
    cputs("\n\r      4 - Today's Events");
    cputs("\n\r      5 - Mailing Labels");
    hide();
}

// A menu key: '1' to '5' or Esc; F1 shows help on the way.
int read_menu_key()
{
    for (;;) {
        int key;
        int scan_code = read_scan(key);
        if (key == 27 || (key >= '1' && key <= '5'))
            return key;
        // An extended key arrives with `key` 0 and is told by its scan code; other keys are
        // ignored.
        if (key == 0 && scan_code == scan::f1)
            help();
    }
}
}  // namespace

void print_menu()
{
    draw_menu();
    // Two bytes for each of 80 x 25 cells, 4000 in all.
    unsigned char safety[80 * 25 * 2];  // the whole screen as the menu drew it
    save_rect(1, 1, 80, 25, safety);
    for (;;) {
        restore_rect(1, 1, 80, 25, safety);
        int key = read_menu_key();
        if (key == 27)
            break;
        switch (key) {
        case '1': print_list(); break;
        case '2': print_contacts(); break;
        case '3': print_events(); break;
        case '4': print_todays_events(); break;
        case '5': print_labels(); break;
        }
    }
    // The last report may have drawn over the window, so the menu's screen returns before
    // clear_pop takes the window away.
    restore_rect(1, 1, 80, 25, safety);
    clear_pop();
    status(1, 7, " @4@Esc @1@Exit");
    status(73, 7, "@4@F1 @1@Help");
}

/*
 * Draws the title bar and menu window once, then loops on single keys until Esc or 0. Each pass
 * refreshes the family files before waiting, and a chosen screen runs to its end inside the loop.
 * The menu texts and the key tests are separate, so a new entry needs both.
 */
#include "quillmar/menu.h"

#include "core/dates.h"
#include "platform/console.h"
#include "platform/sound.h"
#include "pop/pop.h"
#include "pop/status.h"
#include "quillmar/families/other_menu.h"
#include "quillmar/help.h"
#include "quillmar/help_pages.h"
#include "quillmar/print/print_menu.h"
#include "quillmar/screens/browser.h"
#include "quillmar/screens/event_list.h"
#include "quillmar/screens/todays_events.h"
#include "quillmar/state.h"
#include "quillmar/store/contact_store.h"
#include "quillmar/store/family_files.h"

namespace {
// Columns 28 to 66 of the title bar.
constexpr char notice[] = " Contacts, follow-ups and today's calls";
// The name and version take 27 columns and the date starts at column 67, so this text must fill 67
// - 28 = 39; sizeof also counts the terminating zero.
static_assert(sizeof notice - 1 == 39);

void draw_title_bar()
{
    set_attr(112);
    gotoxy(67, 1);
    cprintf(" %s ", today);
    gotoxy(1, 1);
    set_text_color(0);
    cputs(" Q u i l l m a r -- v. 1.02");
    set_text_color(5);
    cputs(notice);
}

void draw_menu_window()
{
    pop_up(25, 9, 30, 9, 7, 14, 2);
    set_text_color(0);
    cputs("           MAIN MENU\n\r");
    gotoxy(1, 1);
    set_attr(119);
    cputs(" \n\r");
    set_text_color(14);
    for (int i = 0; i < 30; ++i)
        putch(0xC4);
    cputs("\n\r");
    set_text_color(15);
    cputs("    1 - View/Edit Contacts\n\r");
    cputs("    2 - View/Edit Events\n\r");
    cputs("    3 - Today's Events\n\r");
    cputs("    4 - Printer Functions\n\r");
    cputs("    5 - Other options");
    hide();
}
}  // namespace

void menu()
{
    get_today();
    draw_title_bar();
    draw_menu_window();
    for (;;) {
        // Set again on each pass, because the screens opened below may leave help_scr on another
        // page.
        help_scr = help_pages::main_menu;
        if (event_current == 0)
            event_current = 1;
        status(1, 7, "@4@ Esc@1@ Exit");
        status(73, 7, "@4@F1 @1@Help");
        refresh_family_files();
        int key = get_key();
        if (key == 27 || key == '0')
            return;
        if (key == '1') {
            edit_rec();
        } else if (key == '2') {
            edit_events();
        } else if (key == '3') {
            days_events();
        } else if (key == '4') {
            print_menu();
        } else if (key == '5') {
            other_menu();
        } else if (key == 0) {
            // The scan code is read even when it is not F1 (59), or it would count as an ordinary
            // key on the next pass.
            if (get_key() == 59)
                help();
        } else {
            sound_beep();
        }
    }
}

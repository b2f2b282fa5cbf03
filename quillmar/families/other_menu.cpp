#include "quillmar/families/other_menu.h"

#include "platform/console.h"
#include "platform/keys.h"
#include "platform/sound.h"
#include "pop/pop.h"
#include "pop/status.h"
#include "quillmar/families/change_family.h"
#include "quillmar/families/delete_family.h"
#include "quillmar/families/introduction.h"
#include "quillmar/help.h"
#include "quillmar/help_pages.h"
#include "quillmar/state.h"

namespace {
// Leaves colour 14 set, so callers choose their text colour again afterwards.
void draw_rule(int row, int width)
{
    gotoxy(1, row);
    set_text_color(14);
    for (int k = 0; k < width; ++k)
        putch(0xC4);
}

void draw_menu_window()
{
    pop_up(25, 9, 30, 9, 7, 14, 2);
    set_text_color(7);
    putch(' ');
    set_text_color(0);
    cputs("        OTHER OPTIONS");
    draw_rule(2, 30);
    set_text_color(15);
    // The digits are only text: the keys are tested in other_menu, so renumbering means changing
    // both places.
    const char* entries[] = {"     1 - Change Data File", "     2 - Delete Data File",
                             "     3 - Introduction", "     4 - Contact Author"};
    for (int k = 0; k < 4; ++k) {
        gotoxy(1, 4 + k);
        cputs(entries[k]);
    }
    hide();
}

struct author_line {
    int colour;
    const char* text;
};

// Rows 4 on; a row of colour 0 is left blank.
constexpr author_line author_text[] = {
    {15, " Questions, comments and ideas about Quillmar are"},
    {15, " always welcome: what you would like it to do,"},
    {15, " what puzzled you, and anything that went wrong."},
    {0, ""},
    {8, "   Write to the Quillmar project on the issue"},
    {8, "   tracker of its source repository: open an"},
    {8, "   issue and say what you did and what you saw."},
    {0, ""},
    {15, " Thank you for using Quillmar, and for every"},
    {15, " note that helps to make it better."},
};
}  // namespace

void show_author()
{
    pop_up(15, 6, 50, 14, 7, 14, 2);
    set_text_color(7);
    putch(' ');
    set_text_color(0);
    cputs("QUESTIONS AND COMMENTS -");
    draw_rule(2, 50);
    int row = 4;
    for (const author_line& line : author_text) {
        gotoxy(1, row++);
        set_text_color(line.colour);
        cputs(line.text);
    }
    hide();
    // The key is read only to wait: its value is dropped, and an extended key closes the window as
    // well.
    int key;
    read_scan(key);
    clear_pop();
}

void other_menu()
{
    draw_menu_window();
    for (;;) {
        help_scr = help_pages::other_options;
        status(1, 7, " @4@Esc @1@Main Menu");
        status(73, 7, "@4@F1 @1@Help");
        int key;
        int scan_code = read_scan(key);
        if (key == 0) {
            if (scan_code == scan::f1)
                help();
        } else if (key == 27) {
            clear_pop();
            return;
        } else if (key == '1') {
            change_data_family();
        } else if (key == '2') {
            delete_data_family();
        } else if (key == '3') {
            view_introduction();
        } else if (key == '4') {
            show_author();
        } else {
            sound_beep();
        }
    }
}

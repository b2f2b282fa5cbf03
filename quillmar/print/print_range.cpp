#include "quillmar/print/print_range.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "pop/pop.h"
#include "quillmar/forms/name_list.h"
#include "quillmar/help.h"
#include "quillmar/help_pages.h"
#include "quillmar/state.h"

namespace {
constexpr int list_left = 20, list_top = 9;  // the text area of the window
constexpr int first_row = 4;                 // window row of the list's first name
constexpr long line_bytes = 52;

void draw_title(const char* title)
{
    gotoxy(1, 1);
    set_attr(0x1E);
    cputs(title);
    gotoxy(39, 1);
    set_attr(0x11);
    putch(' ');
    gotoxy(1, 2);
    set_attr(0x1B);
    for (int k = 0; k < 40; ++k)
        putch(0xC4);
}

// Fewer than five companies: all of them once; only the bar moves afterwards.
void draw_short_list(dos_file& list)
{
    list.seek(0);
    for (int k = 0; k < name_rows; ++k)
        draw_name_row(first_row + k, static_cast<uint32_t>(k) < total ? next_name(list) : "");
}

// Five or more: the five rows around the selection, read by position, the selection lit.
void draw_long_list(dos_file& list, uint32_t selection)
{
    const uint32_t top = first_name_shown(selection, total);
    list.seek(static_cast<long>(top - 1) * line_bytes);
    for (int k = 0; k < name_rows; ++k)
        draw_name_row(first_row + k, next_name(list));
    paint_name_bar(first_row + static_cast<int>(selection - top), name_bar_attr);
}

// The arrows, Home and End move the selection within the list; true when the key is one of
// them.
bool move_selection(int scan_code, uint32_t& selection)
{
    switch (scan_code) {
    case scan::up:
    case scan::left: selection = selection > 1 ? selection - 1 : 1; return true;
    case scan::down:
    case scan::right: selection = std::min(selection + 1, total); return true;
    case scan::home: selection = 1; return true;
    case scan::end: selection = total; return true;
    default: return false;
    }
}

// One step of the choice, until Enter; false on Esc, which only the first step knows, as it
// knows F1. In the short list the last company is never the first one chosen (`first`, 0 in
// the first step): a key that leaves it there moves it on to the next company, except when
// there is none, where the range is the one company.
bool choose(dos_file& list, uint32_t& selection, uint32_t first)
{
    const bool short_list = total < static_cast<uint32_t>(name_rows);
    const bool start_step = first == 0;
    if (short_list)
        draw_short_list(list);
    bool redraw = true;
    int lit = 0;
    for (;;) {
        if (short_list) {
            if (lit != 0)
                paint_name_bar(lit, name_attr);
            lit = static_cast<int>(selection) + first_row - 1;
            paint_name_bar(lit, name_bar_attr);
        } else if (redraw) {
            draw_long_list(list, selection);
        }
        gotoxy(39, 1);
        int key;
        int scan_code = read_scan(key);
        if (start_step && key == 0 && scan_code == scan::f1) {
            help();
            scan_code = read_scan(key);
        }
        if (start_step && key == 27)
            return false;
        uint32_t before = selection;
        if (key == 0)
            move_selection(scan_code, selection);
        if (!start_step && short_list && selection == first)
            selection = std::min(first + 1, total);
        if (key == 13)
            return true;
        redraw = selection != before;
    }
}
}  // namespace

int pick_print_range()
{
    if (new_data_file == 1)
        return 0;
    pop_up(list_left, list_top, 40, 9, 1, 11, 2);
    draw_title("Select the company to start at:\n\r");
    dos_file list(list_file, "r");
    uint32_t selection = std::clamp<uint32_t>(current, 1, total);
    if (!choose(list, selection, 0)) {
        list.close();
        clear_pop();
        help_scr = help_pages::print_menu;
        return -1;
    }
    const uint32_t first = selection;
    draw_title("Select the company to end at:  \n\r");
    choose(list, selection, first);
    list.close();
    current = selection;
    clear_pop();
    return static_cast<int>(first);
}

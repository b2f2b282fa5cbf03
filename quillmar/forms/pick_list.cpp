#include "quillmar/forms/pick_list.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "pop/pop.h"
#include "quillmar/forms/name_list.h"
#include "quillmar/help.h"
#include "quillmar/help_pages.h"
#include "quillmar/state.h"
#include "quillmar/store/contact_store.h"

namespace {
constexpr int list_left = 20, list_top = 9;  // the text area of the window
constexpr int first_row = 4;                 // window row of the list's first name
constexpr long line_bytes = 52;

enum class move { none, changed, at_end, enter, esc };

void draw_heading()
{
    set_attr(0x1E);
    cputs("Select the company you want:\n\r");
    gotoxy(39, 1);
    set_attr(0x11);
    putch(' ');
    set_attr(27);
    gotoxy(1, 2);
    for (int i = 0; i < 40; ++i)
        putch(0xC4);
}

// Applies one key to the chosen entry `c`.
move read_move(uint32_t& c)
{
    int key = get_key();
    if (key == 13)
        return move::enter;
    if (key == 27)
        return move::esc;
    if (key != 0)
        return move::none;
    uint32_t before = c;
    switch (get_key()) {
    case scan::up:
    case scan::left: c = c == 0 ? total : (c > 1 ? c - 1 : 1); break;
    case scan::down:
    case scan::right: c = c < total ? c + 1 : total; break;
    case scan::home: c = 1; break;
    case scan::end: c = total; break;
    case scan::f1: help(); return move::none;
    default: return move::none;
    }
    return c == before ? move::at_end : move::changed;
}

// Waits, the cursor in the corner, for a key that does something: a move that would pass either
// end of the list is read over without drawing.
move next_move(uint32_t& c)
{
    gotoxy(39, 1);
    move m;
    do
        m = read_move(c);
    while (m == move::at_end);
    return m;
}

// Fewer than five names: all of them are drawn once, the highlight moves over them.
move run_short_list(dos_file& list, uint32_t& c)
{
    for (int k = 0; k < name_rows; ++k)
        draw_name_row(first_row + k, static_cast<uint32_t>(k) < total ? next_name(list) : "");
    int lit = 0;
    for (;;) {
        if (lit != 0)
            paint_name_bar(lit, name_attr);
        if (c != 0) {
            lit = static_cast<int>(c) + first_row - 1;
            paint_name_bar(lit, name_bar_attr);
        }
        move m = next_move(c);
        if (m == move::enter || m == move::esc)
            return m;
    }
}

// Five or more names: the window scrolls over the list file, read by position.
move run_long_list(dos_file& list, uint32_t& c)
{
    for (;;) {
        const uint32_t first = first_name_shown(c, total);
        list.seek(static_cast<long>(first - 1) * line_bytes);
        for (int k = 0; k < name_rows; ++k)
            draw_name_row(first_row + k, next_name(list));
        if (c != 0)
            paint_name_bar(first_row + static_cast<int>(c - first), name_bar_attr);
        move m = next_move(c);
        if (m == move::enter || m == move::esc)
            return m;
    }
}
}  // namespace

bool choose_company(uint32_t& chosen)
{
    pop_up(list_left, list_top, 40, 9, 1, 11, 2);
    draw_heading();
    gotoxy(1, 3);
    if (list_stale == 1)
        list_companies();  // the names shown are the ones a choice is made by
    dos_file list(list_file, "r");
    move result = total < static_cast<uint32_t>(name_rows) ? run_short_list(list, chosen)
                                                           : run_long_list(list, chosen);
    list.close();
    clear_pop();
    return result == move::enter;
}

void pick_list()
{
    if (new_data_file == 1)
        return;
    help_scr = help_pages::pick_list;
    uint32_t c = current;
    if (choose_company(c))
        current = c;
    help_scr = help_pages::event_list;
}

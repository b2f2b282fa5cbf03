#include "quillmar/forms/pick_list.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "platform/video.h"
#include "pop/pop.h"
#include "quillmar/help.h"
#include "quillmar/state.h"
#include "quillmar/store/contact_store.h"

namespace {
constexpr int list_left = 20, list_top = 9;  // the text area of the window
constexpr int first_row = 4, rows_shown = 5;
constexpr int name_width = 38;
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

// The next line of the list, cut to what a row shows.
std::string next_name(dos_file& list)
{
    std::string line;
    list.read_line(line, 50);
    if (line.size() > name_width)
        line.resize(name_width);
    return line;
}

void write_row(const std::string& name)
{
    set_attr(7);
    putch(' ');
    put_glyphs(name.c_str());
    cputs((std::string(name_width - name.size(), ' ') + " ").c_str());
}

// Paints the 38 name cells of window row `row` in `attr`, keeping their characters.
void paint_entry(int row, int attr)
{
    for (int col = 2; col <= 39; ++col)
        set_cell_attr(list_left + col - 1, list_top + row - 1, static_cast<unsigned char>(attr));
}

// The first line shown of a long list, so that the chosen entry is in the middle row whenever
// it can be and five names are always shown.
uint32_t first_shown(uint32_t chosen)
{
    if (chosen > total - 2)
        return total - 4;
    return chosen <= 3 ? 1 : chosen - 2;
}

int chosen_row(uint32_t chosen)
{
    if (chosen == 1)
        return 4;
    if (chosen == 2)
        return 5;
    if (chosen == total)
        return 8;
    if (chosen == total - 1)
        return 7;
    return 6;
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
    cputs("\n\r");
    for (uint32_t k = 1; k <= total; ++k)
        write_row(next_name(list));
    for (uint32_t k = total; k < rows_shown; ++k)
        write_row("");
    int lit = 0;
    for (;;) {
        if (lit != 0)
            paint_entry(lit, 7);
        if (c != 0) {
            lit = static_cast<int>(c) + first_row - 1;
            paint_entry(lit, 10);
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
        uint32_t first = c == 0 ? 1 : first_shown(c);
        list.seek(static_cast<long>(first - 1) * line_bytes);
        gotoxy(1, first_row);
        for (int k = 0; k < rows_shown; ++k)
            write_row(next_name(list));
        if (c != 0)
            paint_entry(chosen_row(c), 10);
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
    move result = total < rows_shown ? run_short_list(list, chosen) : run_long_list(list, chosen);
    list.close();
    clear_pop();
    return result == move::enter;
}

void pick_list()
{
    if (new_data_file == 1)
        return;
    help_scr = 17;
    uint32_t c = current;
    if (choose_company(c))
        current = c;
    help_scr = 2;
}

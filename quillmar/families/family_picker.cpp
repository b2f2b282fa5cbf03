/*
 * Shows a five-row view of the families file and lets keys move a selection through it.
 * run_family_window builds the list, draws it and hands a family_picker to the caller's body,
 * which can pass its keys to picker_key and ask selected_family for the result. The picker holds
 * only numbers; the names are read again through read_families at each draw.
 */
#include "quillmar/families/family_picker.h"

#include <vector>

#include "platform/console.h"
#include "platform/keys.h"
#include "platform/video.h"
#include "pop/pop.h"
#include "quillmar/families/family_list.h"
#include "quillmar/help.h"
#include "quillmar/state.h"

namespace {
constexpr int rows_shown = 5;
constexpr int name_cells = 38;
constexpr unsigned char row_attr = 7;   // light grey on black
constexpr unsigned char bar_attr = 10;  // light green on black

// The record shown on the list's first row: the selection stays on the middle row except near
// either end of the list.
int first_shown(const family_picker& picker)
{
    // A list of fewer than five starts at record 1. With 10 families, selecting 5 puts record 3 on
    // top (rows 3 to 7), and selecting 9 gives 6, so that the last five fill the view.
    if (picker.n < rows_shown || picker.c <= 3)
        return 1;
    if (picker.c > picker.n - 2)
        return picker.n - 4;
    return picker.c - 2;
}

// One list row: a blank, 38 name cells and a blank, in window coordinates.
void draw_row(int row, const std::string& name, bool selected)
{
    text_info window = get_text_info();
    // put_cell takes screen positions, so the window's corner is added; row 1 is its top line.
    int left = window.winleft, screen_row = window.wintop + row - 1;
    put_cell(left, screen_row, ' ', row_attr);
    for (int k = 0; k < name_cells; ++k) {
        auto ch = static_cast<unsigned char>(k < static_cast<int>(name.size()) ? name[k] : ' ');
        put_cell(left + 1 + k, screen_row, ch, selected ? bar_attr : row_attr);
    }
    put_cell(left + 1 + name_cells, screen_row, ' ', row_attr);
}
}  // namespace

void draw_family_rows(const family_picker& picker)
{
    int first = first_shown(picker);
    std::vector<std::string> shown = read_families(first, rows_shown);
    for (int k = 0; k < rows_shown; ++k) {
        bool there = k < static_cast<int>(shown.size());
        draw_row(picker.first_row + k, there ? shown[k] : "", there && first + k == picker.c);
    }
}

bool move_selection(family_picker& picker, int scan_code)
{
    int to = picker.c;
    if (scan_code == scan::up || scan_code == scan::left)
        to = picker.c - 1;
    else if (scan_code == scan::down || scan_code == scan::right)
        to = picker.c + 1;
    else if (scan_code == scan::home)
        to = 1;
    else if (scan_code == scan::end)
        to = picker.n;
    // An empty list refuses every move here: End gives 0 and Down gives 2, both outside 1 .. n.
    if (to == picker.c || to < 1 || to > picker.n)
        return false;
    picker.c = to;
    return true;
}

std::string selected_family(const family_picker& picker)
{
    std::vector<std::string> rows = read_families(picker.c, 1);
    if (picker.n < 1 || rows.empty())
        return "";
    return rows[0].substr(0, rows[0].find(' '));
}

bool picker_key(family_picker& picker, int key, int scan_code)
{
    if (key != 0)
        return false;
    if (scan_code == scan::f1)
        help();
    else if (move_selection(picker, scan_code))
        draw_family_rows(picker);
    return true;
}

void run_family_window(int list_row, int help_page, void (*draw_window)(),
                       const std::function<void(family_picker&)>& body)
{
    // The list is rebuilt before get_families counts it, and the window is opened before the rows
    // are drawn, since draw_row places them by the current text window.
    list_data_families();
    family_picker picker{get_families(), list_row};
    int caller_help = help_scr;
    help_scr = help_page;
    draw_window();
    draw_family_rows(picker);
    body(picker);
    help_scr = caller_help;
    clear_pop();
}

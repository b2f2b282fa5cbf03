#include "quillmar/families/family_picker.h"

#include <vector>

#include "platform/keys.h"
#include "pop/pop.h"
#include "quillmar/families/family_list.h"
#include "quillmar/forms/name_list.h"
#include "quillmar/help.h"
#include "quillmar/state.h"

void draw_family_rows(const family_picker& picker)
{
    const int first = static_cast<int>(
        first_name_shown(static_cast<uint32_t>(picker.c), static_cast<uint32_t>(picker.n)));
    std::vector<std::string> shown = read_families(first, name_rows);
    for (int k = 0; k < name_rows; ++k) {
        bool there = k < static_cast<int>(shown.size());
        draw_name_row(picker.first_row + k, there ? shown[k] : "");
        if (there && first + k == picker.c)
            paint_name_bar(picker.first_row + k, name_bar_attr);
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

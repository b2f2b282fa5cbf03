/*
 * Draws a window of settings and runs its key loop until Esc. The list supplies the drawing and
 * changing of values through its function pointers; the loop itself keeps only the number of the
 * selected item, counted from 1.
 */
#include "setup/item_list.h"

#include "platform/console.h"
#include "platform/keys.h"
#include "pop/pop.h"
#include "pop/status.h"

namespace {
// The editor windows' text area starts at screen column 10, row 5: window row r is the 0-based
// screen row r + 3, and the bar starts at the 0-based screen column 10.
constexpr int bar_left = 10;
// Items count from 1 but the rows array from 0. A setting in window row 4 has its bar on screen
// row 7.
int bar_row(const item_list& list, int item) { return list.page.rows[item - 1].row + 3; }

void draw_list(const item_list& list)
{
    pop_up(10, 5, 60, 15, 7, 14, 2);
    draw_heading(list.title, 60);
    draw_labels(list.page, true);
    gotoxy(1, 14);
    set_attr(0x70);
    cputs(list.footer);
    list.draw_values();
    gotoxy(1, 1);
}

// The bar stops at both ends instead of wrapping round.
int moved(int item, int scan_code, int count)
{
    if ((scan_code == scan::down || scan_code == scan::right) && item < count)
        return item + 1;
    if ((scan_code == scan::up || scan_code == scan::left) && item > 1)
        return item - 1;
    return item;
}
}  // namespace

void run_item_list(const item_list& list)
{
    status(1, 7, " @4@Esc @1@Menu");
    draw_list(list);
    int item = 1;
    for (;;) {
        // Repeated on each pass, so the bar is back after a change has redrawn the value.
        highlight(bar_left, bar_row(list, item), list.bar_width);
        int key;
        int scan_code = read_scan(key);
        if (key == 27) {
            status(1, 7, "@4@ Esc @1@Exit");
            clear_pop();
            return;
        }
        if (key == ' ') {
            list.change(item);
        } else if (key == 0) {
            int next = moved(item, scan_code, list.page.count);
            if (next != item)
                unhighlight(bar_left, bar_row(list, item), list.bar_width);
            item = next;
        }
    }
}

void toggle(int& setting, int col, int row)
{
    setting = setting == 1 ? 0 : 1;
    // The blank after NO covers the last letter of YES.
    show_changed(col, row, setting == 1 ? "YES" : "NO ", 3);
}

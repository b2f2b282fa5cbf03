// The loop all three editors share: a window listing the settings of one group with a bar on the
// selected one, arrows to move the bar, Space to change the setting under it, Esc to go back.
#pragma once

#include "setup/pages.h"

struct item_list {
    const char* title;
    const setting_page& page;
    int bar_width;  // cells of the bar, from screen column 11
    void (*draw_values)();
    const char* footer;        // at column 1 of row 14, in black
    void (*change)(int item);  // Space on item 1 .. the number of items
};

void run_item_list(const item_list& list);

// Flips a yes/no setting shown at (col, row): 1 becomes 0 and anything else 1.
void toggle(int& setting, int col, int row);

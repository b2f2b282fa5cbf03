// Menu entry 4: the printed page and what the printer can do.
#include <cstdlib>
#include <string>

#include "platform/console.h"
#include "setup/editors.h"
#include "setup/entry.h"
#include "setup/item_list.h"
#include "setup/pages.h"
#include "setup/state.h"

namespace {
// Must equal printer_page.value_col, or a changed value would appear beside the old one.
constexpr int value_col = 32;

// Numbers first, then the flags, in the order of the rows.
struct printer_number {
    int* setting;
    int min, max;
};
// Same order as the first five printer rows, since change_printer_item picks entries by item
// number.
const printer_number numbers[] = {
    {&lines_per_page, 1, 99}, {&left_margin, 0, 20},   {&right_margin, 0, 20},
    {&top_margin, 0, 20},     {&bottom_margin, 0, 20},
};
int* const flags[] = {&hard_page_break, &eject_page_when_done, &split_records_over_pages,
                      &envelope_capability};

int row_of(int item) { return printer_page.rows[item - 1].row; }

// Items count from 1. Item 3 edits numbers[2], the right margin; item 6 is the first flag,
// flags[0], on row 9.
void change_printer_item(int item)
{
    if (item <= 5) {
        const printer_number& number = numbers[item - 1];
        gotoxy(value_col, row_of(item));
        *number.setting = get_num(*number.setting, 2, number.min, number.max);
    } else {
        toggle(*flags[item - 6], value_col, row_of(item));
    }
}
}  // namespace

// A value wider than the field (a patched program file) has its last digits blanked, so that
// none stands beside the field or after the new value.
int get_num(int orig, int digits, int min, int max)
{
    const int x = wherex(), y = wherey();
    const int shown = static_cast<int>(std::to_string(orig).size());
    set_attr(value_attr);
    for (int col = digits; col < shown; ++col) {
        gotoxy(x + col, y);
        putch(' ');
    }
    char text[8] = {};
    for (;;) {
        gotoxy(x, y);
        if (setup_entry(text, digits, digits, 10, 0, 1) == 1) {
            gotoxy(x, y);
            set_attr(value_attr);
            cprintf("%d ", orig);
            gotoxy(1, 1);
            return orig;
        }
        // The number the text begins with; text that is no number reads as 0.
        int value = std::atoi(text);
        if (value != 0 && value >= min && value <= max) {
            gotoxy(x, y);
            set_attr(value_attr);
            cprintf("%-*s", shown, text);
            gotoxy(1, 1);
            return value;
        }
    }
}

void printer_setup()
{
    run_item_list({"CHANGE SETUP -- Printer\n\r", printer_page, 28, draw_printer_values,
                   "    Use arrow keys to select item, press SPACE to change.",
                   change_printer_item});
}

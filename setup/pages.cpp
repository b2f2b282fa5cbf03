/*
 * Draws the static parts of setup's windows and the current settings in them. Three tables tie
 * each label to its window row; draw_labels walks a table for the label text, and the
 * draw_..._values functions take rows from the same table, so a label and its value stay on one
 * line. Values reach the screen through show_value, which positions the cursor, sets the colours
 * and cuts the text. The values are read straight from the working copies, so those must be filled
 * before a page is drawn.
 */
#include "setup/pages.h"

#include <algorithm>
#include <cstdio>

#include "platform/console.h"
#include "setup/state.h"

namespace {
constexpr setting_row user_rows[] = {
    {7, "         User Name:"},  {8, "            Street:"},  {9, "              City:"},
    {10, "             State:"}, {11, "               Zip:"},
};
constexpr setting_row option_rows[] = {
    {4, "       Working Directory:"},  {5, "          Data Directory:"},
    {6, "       Default Data File:"},  {8, "   Confirm before Delete:"},
    {9, " Phone Template Override:"},  {10, "     Password at Startup:"},
    {11, "       Default Area Code:"},
};
// The five numbers must come before the four flags: draw_printer_values finds the flags from index
// 5 on, and the printer editor splits its items at the same place.
constexpr setting_row printer_rows[] = {
    {4, "               Lines-per-page:"},   {5, "                  Left margin:"},
    {6, "                 Right margin:"},   {7, "                   Top margin:"},
    {8, "                Bottom margin:"},   {9, "             Hard Page Breaks:"},
    {10, " Eject Page After Each Report:"},  {11, "   Split Records across Pages:"},
    {12, " Envelope Printing Capability: "},
};

// Directories are shown with their first 33 characters, so they stop short of the window edge.
constexpr int shown_dir = 33;

// Both window edges are inclusive, hence the + 1: edges 10 and 69 make 60 columns.
int window_width()
{
    text_info info = get_text_info();
    return info.winright - info.winleft + 1;
}

int row_of(const setting_page& page, int item) { return page.rows[item].row; }

// The buffer holds seven characters and a NUL, ample for settings of 0 to 255. Its whole size goes
// to show_value as the length, because the NUL ends the output first.
void show_number(int col, int row, int value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%d", value);
    show_value(col, row, text, static_cast<int>(sizeof text));
}
}  // namespace

const setting_page user_page{user_rows, 5, 21};
const setting_page option_page{option_rows, 7, 27};
const setting_page printer_page{printer_rows, 9, 32};

void draw_heading(const char* title, int width)
{
    set_attr(0x77);
    putch(' ');
    set_text_color(0);
    cputs(title);
    set_text_color(14);
    for (int i = 0; i < width; ++i)
        putch(0xC4);
}

void draw_labels(const setting_page& page, bool first_selected)
{
    for (int item = 0; item < page.count; ++item) {
        const char* label = page.rows[item].label;
        gotoxy(1, page.rows[item].row);
        set_attr(0x7F);
        // Every label needs a colon, since the loop below stops at nothing else. It moves `label`
        // forward, so the cputs after it prints just the rest, from the colon on, in white.
        if (item == 0 && first_selected) {
            set_text_color(4);
            for (; *label != ':'; ++label)
                putch(static_cast<unsigned char>(*label));
            set_text_color(15);
        }
        cputs(label);
    }
}

void show_value(int col, int row, const char* text, int length)
{
    gotoxy(col, row);
    set_attr(value_attr);
    // A value longer than the room left on its row is cut at the window edge instead of
    // running into the next row's label.
    int room = window_width() - col + 1;
    // Three limits apply: the asked length, the room on the row and the NUL. In a window 60
    // columns wide, column 27 leaves 60 - 27 + 1 = 34 cells.
    for (int i = 0; i < std::min(length, room) && text[i] != '\0'; ++i)
        putch(static_cast<unsigned char>(text[i]));
}

void show_changed(int col, int row, const char* text, int length)
{
    show_value(col, row, text, length);
    gotoxy(1, 1);
}

const char* option_flag(int value) { return value == 1 ? "YES" : "NO"; }
const char* printer_flag(int value) { return value != 0 ? "YES" : "NO"; }

void draw_user_values()
{
    // Same order as user_rows, because one index picks both the row and the value.
    const char* values[] = {user_name, user_street, user_city, user_state, user_zip};
    for (int item = 0; item < user_page.count; ++item)
        show_value(user_page.value_col, row_of(user_page, item), values[item], 50);
}

void draw_option_values()
{
    const int col = option_page.value_col;
    show_value(col, row_of(option_page, 0), prog_dir, shown_dir);
    show_value(col, row_of(option_page, 1), data_dir, shown_dir);
    show_value(col, row_of(option_page, 2), family, 8);
    show_value(col, row_of(option_page, 3), option_flag(confirm), 3);
    show_value(col, row_of(option_page, 4), option_flag(global_phone_override), 3);
    show_value(col, row_of(option_page, 5), option_flag(password_on), 3);
    show_value(col, row_of(option_page, 6), default_area_code, 3);
}

void draw_printer_values()
{
    const int col = printer_page.value_col;
    const int numbers[] = {lines_per_page, left_margin, right_margin, top_margin, bottom_margin};
    const int flags[] = {hard_page_break, eject_page_when_done, split_records_over_pages,
                         envelope_capability};
    for (int item = 0; item < 5; ++item)
        show_number(col, row_of(printer_page, item), numbers[item]);
    // Flag 0 belongs to item 5, on row 9; flag 3 to item 8, on row 12.
    for (int item = 0; item < 4; ++item)
        show_value(col, row_of(printer_page, 5 + item), printer_flag(flags[item]), 3);
}

// What the view pages and the editors share: the heading of a setup window and, for each group
// of settings, the rows of its labels and where and how its values are shown.
#pragma once

// Values at rest: dark grey on light grey.
inline constexpr int value_attr = 0x78;

// The heading every setup window starts with: an invisible blank over its first cell, the title
// in black, and a rule of `width` line characters in yellow across the next row.
void draw_heading(const char* title, int width);

struct setting_row {
    int row;            // window row of the label and its value
    const char* label;  // ends with its colon
};

// A group of settings as the view pages and the editors list them.
struct setting_page {
    const setting_row* rows;
    int count;
    int value_col;  // window column of the values
};

extern const setting_page user_page;     // the return address
extern const setting_page option_page;   // directories, family, flags and the area code
extern const setting_page printer_page;  // page layout and printer flags

// The labels in white; with `first_selected` the first one's text before its colon in red, as
// the editors open with their first item selected.
void draw_labels(const setting_page& page, bool first_selected);

// `length` characters of `text` at window (col, row) in the value colours (fewer when the row
// ends first); the cursor stays after them.
void show_value(int col, int row, const char* text, int length);
// The same, then the cursor back on the window's first cell, as after every change.
void show_changed(int col, int row, const char* text, int length);

// How a yes/no setting reads where nothing stood before. The options count only 1 as yes, the
// printer flags anything but 0. A change in place writes "NO " instead, to cover a "YES".
const char* option_flag(int value);
const char* printer_flag(int value);

// The values of each group, at their rows, in the value colours.
void draw_user_values();
void draw_option_values();
void draw_printer_values();

#include "quillmar/families/change_family.h"

#include <string>

#include "core/settings_slots.h"
#include "platform/console.h"
#include "pop/pop.h"
#include "quillmar/families/family_list.h"
#include "quillmar/families/family_picker.h"
#include "quillmar/families/family_switch.h"
#include "quillmar/fields/entry.h"
#include "quillmar/help_pages.h"

namespace {
constexpr int name_length = 8;
constexpr int field_col = 18, field_row = 4;  // the name field, in the window
constexpr int list_row = 8;

void draw_select_window()
{
    pop_up(20, 7, 40, 13, 7, 14, 2);
    set_text_color(7);
    putch(' ');
    set_text_color(0);
    cputs("SELECT NEW DATAFILE -");
    gotoxy(1, 2);
    set_text_color(14);
    for (int k = 0; k < 40; ++k)
        putch(0xC4);
    gotoxy(1, field_row);
    set_text_color(15);
    cputs(" Enter new file: ");
    set_attr(10);
    cputs("        ");
    gotoxy(1, 6);
    set_attr(0x7F);
    cputs(" Or use cursor keys to select from:");
}

// A character a family name may hold.
bool family_name_char(int ch)
{
    const char typed = static_cast<char>(ch);
    return ch > 0 && ch < 128 && is_family_name(std::string_view(&typed, 1));
}

// Keys that begin a typed name: the printable ones from '"' to '|', and of those only the ones a
// family name may hold, so that a name can never reach outside the data directory.
bool starts_name(int key) { return key >= 34 && key <= 124 && family_name_char(key); }

// The name to switch to, or "" after Esc in the list or while typing. Enter on an empty list
// waits on.
std::string choose_family(family_picker& picker)
{
    for (;;) {
        gotoxy(field_col, field_row);
        int key;
        int scan_code = read_scan(key);
        if (picker_key(picker, key, scan_code))
            continue;
        if (key == 27) {
            return "";
        } else if (key == 13) {
            if (picker.n > 0)
                return selected_family(picker);
        } else if (starts_name(key)) {
            char input[name_length + 1];
            gotoxy(field_col, field_row);
            if (enter_file_name(input, key) == 1)
                return "";
            std::string typed(input);
            return typed.substr(0, typed.find(' '));
        }
    }
}
}  // namespace

int enter_file_name(char* input, int k1)
{
    return entry_name(input, name_length, 10, 0, k1, family_name_char);
}

void change_data_family()
{
    std::string chosen;
    run_family_window(list_row, help_pages::family_select, draw_select_window,
                      [&](family_picker& picker) { chosen = choose_family(picker); });
    // After the window, so that a notice about the family stands over the menu.
    if (is_family_name(chosen))
        switch_family(chosen);
}

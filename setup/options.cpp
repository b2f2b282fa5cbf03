// Menu entry 2: directories, the default data family, the flags, the password and the area code.
#include <cstdlib>
#include <string_view>

#include "core/settings_slots.h"
#include "core/text.h"
#include "setup/editors.h"
#include "setup/item_list.h"
#include "setup/pages.h"
#include "setup/password_dialogs.h"
#include "setup/setting_entry.h"
#include "setup/state.h"

namespace {
constexpr int value_col = 27;
constexpr int shown_dir = 33;

// A directory is kept with its closing backslash, which is added when it was not typed (a text
// of 57 characters so becomes 58 long), and must begin with a drive: the rule the programs hold
// the slot to when they start (is_setting_directory).
void add_closing_backslash(char* text, int max)
{
    int end = find_end(text);
    if (end == 0 || text[end - 1] != '\\') {
        text[end] = '\\';
        if (end == max)
            text[end + 1] = '\0';
    }
}

bool complete_directory(char* text, int max)
{
    add_closing_backslash(text, max);
    return is_setting_directory(text);
}

bool complete_program_directory(char* text, int max)
{
    add_closing_backslash(text, max);
    return is_program_directory(text);
}

void change_directory(char* setting, int row, accept_text accept)
{
    const entry_window window{10, 11, 60,
                              "\nType in complete path for new directory, including drive."};
    if (enter_in_window(window, setting, sizeof prog_dir, 57, accept))
        show_changed(value_col, row, setting, shown_dir);
}

// The family becomes the base name of the data files, so it must be a name the data families
// accept: a "." (or a blank inside it) would make other files of it.
bool family_text(char* text, int)
{
    return is_family_name(std::string_view(text, static_cast<std::size_t>(find_end(text))));
}

bool area_code_text(char* text, int) { return std::atoi(text) >= 201; }

void change_password()
{
    constexpr int row = 10;
    if (password_on == 1) {
        if (verify_password() == 1) {
            password_on = 0;
            show_changed(value_col, row, "NO ", 3);
        }
    } else if (new_password() == 1) {
        password_on = 1;
        show_changed(value_col, row, "YES", 3);
    }
}

void change_option(int item)
{
    switch (item) {
    case 1: ch_prog_dir(); break;
    case 2: ch_data_dir(); break;
    case 3: ch_family(); break;
    case 4: toggle(confirm, value_col, 8); break;
    case 5: toggle(global_phone_override, value_col, 9); break;
    case 6: change_password(); break;
    case 7: ch_default_area_code(); break;
    default: break;
    }
}
}  // namespace

void ch_prog_dir() { change_directory(prog_dir, 4, complete_program_directory); }
void ch_data_dir() { change_directory(data_dir, 5, complete_directory); }

void ch_family() { enter_in_place(value_col, 6, family, sizeof family, 8, family_text); }

void ch_default_area_code()
{
    enter_in_place(value_col, 11, default_area_code, sizeof default_area_code, 3, area_code_text);
}

void options()
{
    run_item_list({"CHANGE SETUP -- Program Options\n\r", option_page, 23, draw_option_values,
                   "    Use arrow keys to select item, press SPACE to change.", change_option});
}

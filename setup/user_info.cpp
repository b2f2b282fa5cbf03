// Menu entry 3: the return address printed on envelopes.
#include <cctype>
#include <cstddef>

#include "setup/editors.h"
#include "setup/item_list.h"
#include "setup/pages.h"
#include "setup/setting_entry.h"
#include "setup/state.h"

namespace {
constexpr int value_col = 21;
constexpr int shown_text = 33;

// A long text is shown with its first 33 characters once edited; the rest of its row is cleared
// so that no tail of the value it replaced stays on the screen.
void show_edited(int row, const char* text)
{
    show_value(value_col, row, text, shown_text);
    show_changed(value_col + shown_text, row, "                              ", 60);
}

void change_in_window(const entry_window& window, char* setting, std::size_t size, int max, int row)
{
    if (enter_in_window(window, setting, size, max, any_text))
        show_edited(row, setting);
}

bool state_text(char* text, int max)
{
    for (int i = 0; i < max; ++i)
        text[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
    return true;
}

void change_user_item(int item)
{
    switch (item) {
    case 1: ch_user_name(); break;
    case 2: ch_user_street(); break;
    case 3: ch_user_city(); break;
    case 4: ch_user_state(); break;
    case 5: ch_user_zip(); break;
    default: break;
    }
}
}  // namespace

void ch_user_name()
{
    change_in_window({14, 11, 52, "\nType in new name as it should appear on envelopes."},
                     user_name, sizeof user_name, 50, 7);
}

void ch_user_street()
{
    change_in_window({14, 11, 52, "\nType in new street as it is to print on envelopes."},
                     user_street, sizeof user_street, 50, 8);
}

void ch_user_city()
{
    change_in_window({19, 11, 42, "\nType in new city."}, user_city, sizeof user_city, 40, 9);
}

void ch_user_state()
{
    enter_in_place(value_col, 10, user_state, sizeof user_state, 2, state_text);
}

void ch_user_zip() { enter_in_place(value_col, 11, user_zip, sizeof user_zip, 10, any_text); }

void user_info()
{
    run_item_list({"CHANGE SETUP -- User Information\n\r", user_page, 17, draw_user_values,
                   "    Use arrow keys to select item, press SPACE to change.", change_user_item});
}

/*
 * Lets the user type a text setting, in a pop-up or over the value shown. Typing goes into a local
 * buffer, and the setting is overwritten only after the accept function agrees, so Esc leaves it
 * untouched. The status line offers Cancel while typing and Menu again afterwards.
 */
#include "setup/setting_entry.h"

#include <cstring>

#include "platform/console.h"
#include "pop/pop.h"
#include "pop/status.h"
#include "setup/entry.h"
#include "setup/pages.h"

namespace {
// Room for the longest field, a directory, and the backslash its editor may append.
constexpr std::size_t field_room = 60;

void menu_legend() { status(1, 7, " @4@Esc @1@Menu"); }
void cancel_legend() { status(1, 7, " @4@Esc @1@Cancel"); }

// Asks at the cursor until a text is accepted (true, in `text`) or Esc (false).
bool type_until_accepted(int col, int row, char* text, int max, accept_text accept)
{
    for (;;) {
        gotoxy(col, row);
        if (setup_entry(text, max, max, 10, 0, 1) == 1)
            return false;
        // The accept function may rewrite the text, and the rewritten form is what gets stored.
        if (accept(text, max))
            return true;
    }
}
}  // namespace

bool any_text(char*, int) { return true; }

bool enter_in_window(const entry_window& window, char* setting, std::size_t size, int max,
                     accept_text accept)
{
    pop_up(window.left, window.top, window.wide, 4, 7, 14, 2);
    cancel_legend();
    set_attr(0x77);
    putch(' ');
    set_text_color(15);
    cputs(window.prompt);
    char text[field_room] = {};
    bool accepted = type_until_accepted(2, 3, text, max, accept);
    if (accepted)
        std::memcpy(setting, text, size);
    menu_legend();
    clear_pop();
    gotoxy(1, 1);
    return accepted;
}

bool enter_in_place(int col, int row, char* setting, std::size_t size, int max, accept_text accept)
{
    cancel_legend();
    char text[field_room] = {};
    bool accepted = type_until_accepted(col, row, text, max, accept);
    if (accepted)
        std::memcpy(setting, text, size);
    menu_legend();
    // Runs after Esc too, putting the old value back over whatever was typed.
    show_changed(col, row, setting, max);
    return accepted;
}

#include "quillmar/families/introduction.h"

#include "platform/console.h"
#include "pop/status.h"
#include "quillmar/help.h"
#include "quillmar/help_table.h"

namespace {
constexpr int last_page = 9;

// What the tour draws over: rows 1 to 24, the status line and the console state.
struct saved_screen {
    unsigned char rows[80 * 24 * 2];
    unsigned char status_line[80 * 2];
    text_info console;

    saved_screen()
    {
        save_rect(1, 1, 80, 24, rows);
        save_rect(1, 25, 80, 25, status_line);
        console = get_text_info();
    }
    void restore() const
    {
        restore_rect(1, 1, 80, 24, rows);
        set_text_window(console.winleft, console.wintop, console.winright, console.winbottom);
        restore_rect(1, 25, 80, 25, status_line);
        set_attr(console.attribute);
        gotoxy(console.curx, console.cury);
    }
};

// Waits for Esc, Space or a digit 1 to 9; every other key, extended ones whole, is passed over.
int page_key()
{
    for (;;) {
        int key;
        read_scan(key);
        if (key == 27 || key == ' ' || (key >= '1' && key <= '9'))
            return key;
    }
}
}  // namespace

void view_introduction()
{
    saved_screen before;
    status(1, 7, " @4@Esc @1@Exit Introduction  @4@Space @1@Next Screen");
    int page_number = 1;
    for (;;) {
        help_page page = read_help_page(intro_offsets[page_number - 1]);
        if (!page.marked) {
            offset_invalid_notice(page);
            break;
        }
        draw_help_page(page);
        int key = page_key();
        if (key == 27 || page_number == last_page)
            break;
        page_number = key == ' ' ? page_number + 1 : key - '0';
    }
    before.restore();
}

#include "setup/menu.h"

#include "platform/console.h"
#include "platform/fault.h"
#include "platform/sound.h"
#include "pop/pop.h"
#include "pop/status.h"
#include "setup/editors.h"
#include "setup/leave.h"
#include "setup/pages.h"
#include "setup/program_files.h"
#include "setup/view.h"

namespace {
void draw_menu()
{
    pop_up(25, 9, 30, 8, 7, 14, 2);
    draw_heading("SETUP -- Menu\n\r", 30);
    // After the rule the cursor has wrapped to row 3, so the items stand on rows 4 to 7.
    set_text_color(15);
    cputs("\n   1 - View Current Setup");
    cputs("\n\r   2 - Program Options");
    cputs("\n\r   3 - User Information");
    cputs("\n\r   4 - Printer Setup");
    gotoxy(1, 1);
}
}  // namespace

void setup_main()
{
    check_exist();
    fillscr(7, 1, 177);
    status(1, 7, " @4@Esc @1@Exit     ");
    // Before the settings are read: a save cut short is settled first, so they are the ones
    // the programs will start with.
    finish_interrupted_save(tell_of_interrupted_save);
    get_prog_values();
    // A disk fault while saving asks the user, as in the other programs, instead of failing
    // the save at once.
    install_fault_handler(setup_fault_handler);
    draw_menu();
    for (;;) {
        int key;
        read_scan(key);
        switch (key) {
        case 27: leave_setup(); break;
        case '1': view_current(); break;
        case '2': options(); break;
        case '3': user_info(); break;
        case '4': printer_setup(); break;
        default: sound_beep(); break;
        }
    }
}

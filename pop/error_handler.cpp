#include "pop/error_handler.h"

#include <cctype>

#include "platform/console.h"
#include "pop/pop.h"

int16_t printer_error_flag = 0;

namespace {
// Reads a key; an extended key's second code is read and dropped (it gives 0).
int read_plain_key()
{
    int key = get_key();
    if (key == 0) {
        // Left unread, the second code could pass for a typed letter on the next turn.
        get_key();
        return 0;
    }
    return key;
}

int printer_fault()
{
    set_attr(0x44);
    clrscr();
    set_text_color(15);
    cputs("              DEVICE ERROR\n\n\r");
    cputs(" Please ensure that printer is switched\n\r");
    cputs(" on, has paper, and is online.\n\n\r");
    set_text_color(14);
    cputs("     'C' to continue, 'Esc' to abort...");
    for (;;) {
        int key = read_plain_key();
        if (key == 'C' || key == 'c') {
            clear_pop();
            return 1;
        }
        if (key == 27) {
            clear_pop();
            // Esc answers 0, the same as ignore, so only this flag tells that the user gave up.
            printer_error_flag = 1;
            return 0;
        }
    }
}

int disk_fault()
{
    set_text_color(15);
    cputs("               FILE ERROR\n\n\r");
    set_text_color(14);
    cputs("             'A' to abort\n\r");
    cputs("             'R' to retry\n\r");
    cputs("             'I' to ignore\n\r");
    for (;;) {
        int key = std::tolower(read_plain_key());
        // -1 stands for every other key and keeps the loop asking; 0 is a real answer.
        int answer = key == 'a' ? 2 : key == 'r' ? 1 : key == 'i' ? 0 : -1;
        if (answer >= 0) {
            clear_pop();
            return answer;
        }
    }
}
}  // namespace

// Once a report has been given up, the lines it writes before its next test of the flag (or
// its end) are dropped without asking again: a long list would otherwise ask at every line.
int dos_error_handler(int /*errval*/, int ax, int /*bp*/, int /*si*/)
{
    const bool printer = (ax & 0x8000) != 0;
    if (printer && printer_error_flag != 0)
        return 0;
    pop_up_reserved(20, 10, 40, 7, 4, 12, 1);
    return printer ? printer_fault() : disk_fault();
}

/*
 * Repeats draw, hide cursor, read one key until the caller's flag drops; the flag comes by
 * reference, so a change made by the add callback is seen at the next test.
 */
#include "quillmar/screens/empty_family.h"

#include "platform/console.h"
#include "platform/keys.h"
#include "quillmar/help.h"
#include "quillmar/state.h"

bool wait_for_first_record(const int& still_empty, int help_page, void (*add)(), void (*draw)())
{
    while (still_empty == 1) {
        help_scr = help_page;
        if (draw)
            draw();
        hide();
        int key;
        int scan_code = read_scan(key);
        if (key == 27)
            return false;
        if (scan_code == scan::f1)
            help();
        else if (scan_code == scan::f4)
            add();
    }
    return true;
}

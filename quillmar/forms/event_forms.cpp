/*
 * Takes new events from the keyboard and shows the contact behind an existing one. The forms fill
 * the shared `event` field by field and call save_event only once the message is accepted, so Esc
 * at a field stores nothing for that event. The editors report Esc as 1; the helpers here turn
 * that into false, and the forms then close their window. Functions that change help_scr put the
 * caller's page back before they return. Picking or viewing a contact also replaces `record` and
 * `current`.
 */
#include "quillmar/forms/event_forms.h"

#include <cstring>

#include "core/dates.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "pop/out.h"
#include "pop/pop.h"
#include "pop/status.h"
#include "quillmar/fields/date_entry.h"
#include "quillmar/fields/entry.h"
#include "quillmar/forms/contact_screen.h"
#include "quillmar/forms/event_screen.h"
#include "quillmar/forms/pick_list.h"
#include "quillmar/help.h"
#include "quillmar/help_pages.h"
#include "quillmar/state.h"
#include "quillmar/store/contact_store.h"
#include "quillmar/store/event_store.h"

namespace {
// A label in white followed by its value in dark grey.
void label_with_value(const char* label, const char* value)
{
    set_attr(0x7F);
    cputs(label);
    set_attr(0x78);
    put_glyphs(value);
    cputs("\n\r");
}

// A light green on black bar of `width` cells at (11, row), the cursor on its first cell.
void input_bar(int row, int width)
{
    gotoxy(11, row);
    set_attr(0x0A);
    for (int i = 0; i < width; ++i)
        putch(' ');
    gotoxy(11, row);
}

// The date of a new event; an empty date is today. False on Esc.
bool type_new_date()
{
    input_bar(4, 12);
    if (enter_date(event.date, 1) == 1)
        return false;
    // The copy takes the full size of event.date, so `today` must be at least that long. It runs
    // before cat_day, so a default date gets its weekday just as a typed one does.
    if (event.date[0] == ' ')
        std::memcpy(event.date, today, sizeof event.date);
    cat_day(event.date);
    gotoxy(11, 4);
    out(event.date, 8, 7);
    return true;
}

// False on Esc. The editor starts from an empty field, so the previous message is not offered
// again. Esc leaves the edits in event.comment, but the callers then skip save_event.
bool type_message()
{
    input_bar(6, 57);
    return entry(event.comment, 58, 58, 10, 0, 1) == 0;
}

// One pass of the general form; false when the user left with Esc.
bool add_one_event()
{
    // Drawn again on each pass: the blanks that end the labels wipe the values of the event just
    // saved.
    show_event_form_labels();
    if (!type_new_date())
        return false;
    input_bar(5, 49);
    // `event` still holds the previous company, so the first byte is blanked to make the loop run
    // at least once. A company that starts with a blank, or a pick list left without a choice,
    // gives result 0 and is asked for again; only a company or Esc ends the loop.
    event.company[0] = ' ';
    int16_t result = 0;
    while (event.company[0] == ' ' && result != 1) {
        gotoxy(11, 5);
        result = enter_event_company();
    }
    if (result == 1)
        return false;
    gotoxy(11, 5);
    set_attr(0x78);
    put_glyphs(event.company);
    if (!type_message())
        return false;
    save_event();
    status(1, 7, " @0@Saving Event...");
    return true;
}

// Shows contact `k` (not 0) until a key. `record` and `current` change for good, while `event`
// must still hold the event, whose date and message go on the last row.
void show_contact_found(uint32_t k)
{
    pop_up(10, 4, 60, 19, 7, 14, 2);
    clrscr();
    status(1, 7, "@0@                             Press a key when done");
    status(73, 7, "@4@F1 @1@Help");
    set_attr(0x70);
    cputs(" VIEW CONTACT -      \n\r");
    // The title's line break puts the rule on row 2, and the rule fills that row, so the labels
    // start from row 3 as they need to. Keep this order.
    draw_contact_rule();
    draw_contact_labels();
    load_record(k);
    current = k;
    show_company_and_street();
    show_lower_fields();
    gotoxy(1, 19);
    set_attr(0x74);
    char comment[45] = {};  // the first 44 characters
    std::memcpy(comment, event.comment, 44);
    putch(' ');
    put_glyphs(event.date);
    cputs("  ");
    put_glyphs(comment);
    hide();
    int key;
    read_answer(key);
    clear_pop();
}
}  // namespace

// The status line is saved first because each pass writes its own legend over it. Events saved
// before the final Esc stay stored.
void add_event()
{
    store_status();
    int saved_help = help_scr;
    help_scr = help_pages::event_form;
    open_event_form(" ADD EVENT -\n\r");
    while (add_one_event()) {
    }
    clear_pop();
    help_scr = saved_help;
    replace_status();
}

// Company comes from `record` and is only displayed; the user types date and message. The labels
// are therefore drawn here, with the company's value in place of its empty label.
void new_event()
{
    int saved_help = help_scr;
    help_scr = help_pages::new_event_form;
    open_event_form(" ADD EVENT -\n\r");
    gotoxy(1, 4);
    set_attr(0x7F);
    cputs(event_date_label);
    label_with_value(" Company: ", record.company);
    set_attr(0x7F);
    cputs(event_message_label);
    if (type_new_date()) {
        std::memcpy(event.company, record.company, sizeof event.company);
        if (type_message())
            save_event();
    }
    clear_pop();
    help_scr = saved_help;
}

// event.date must be set before the call: the form shows record.next but saves event.date as it
// finds it.
void call_new_event()
{
    int saved_help = help_scr;
    help_scr = help_pages::next_date_event;
    open_event_form(" ADD EVENT -\n\r");
    gotoxy(1, 4);
    label_with_value("    Date: ", record.next);
    label_with_value(" Company: ", record.company);
    set_attr(0x7F);
    cputs(event_message_label);
    std::memcpy(event.company, record.company, sizeof event.company);
    if (type_message())
        save_event();
    clear_pop();
    help_scr = saved_help;
}

// Edits up to 49 characters in place; `x` is both the index into event.company and the cell offset
// from the starting column. Enter on an empty field also returns 0, so the caller has to test the
// first byte for a blank.
int16_t enter_event_company()
{
    set_attr(0x0A);
    int saved_help = help_scr;
    help_scr = help_pages::event_company;
    const int left = wherex(), row = wherey();
    std::memset(event.company, ' ', 49);
    event.company[49] = '\0';
    int x = 0;
    int key;
    int scan_code = read_scan(key);
    // F1 is handled here as well as in the loop so that Alt-L still opens the pick list right
    // after the help page. Once the loop has started, Alt-L is ignored.
    if (key == 0 && scan_code == scan::f1) {
        help();
        scan_code = read_scan(key);
    }
    if (key == 0 && scan_code == scan::alt_l) {
        event_pick_list();
        help_scr = saved_help;
        return 0;
    }
    while (key != 13) {
        if (key == 27) {
            help_scr = saved_help;
            return 1;
        }
        if (key >= 32 && key <= 126 && x < 49) {
            putch(key);
            event.company[x++] = static_cast<char>(key);
        } else if (key == 8 && x > 0) {
            --x;
            gotoxy(left + x, row);
            putch(' ');
        } else if (key == 0 && scan_code == scan::f1) {
            help();
        } else if (key == 0 && scan_code == scan::left) {
            x = x > 0 ? x - 1 : 0;
        } else if (key == 0 && scan_code == scan::right) {
            x = x < 48 ? x + 1 : 48;
        }
        gotoxy(left + x, row);
        // With 49 characters typed the cursor would stand past the last cell, so it is hidden.
        if (x == 49)
            hide();
        scan_code = read_scan(key);
    }
    // The cursor sets the length: everything from `x` on becomes blank. After "ACME" and one Left,
    // x is 3 and Enter stores "ACM" padded to 49.
    for (int i = x; i < 49; ++i)
        event.company[i] = ' ';
    event.company[49] = '\0';
    help_scr = saved_help;
    return 0;
}

// Without a choice `event`, `record` and `current` stay as they were. With a new data file it
// returns before opening the list.
void event_pick_list()
{
    if (new_data_file == 1)
        return;
    int saved_help = help_scr;
    help_scr = help_pages::event_pick_list;
    uint32_t chosen = current;
    if (choose_company(chosen) && chosen != 0) {
        current = chosen;
        load_record(chosen);
        std::memcpy(event.company, record.company, sizeof event.company);
    }
    help_scr = saved_help;
}

void show_contact()
{
    store_status();
    // load_event reads from the open file, so the event is fetched and the file closed before its
    // company is looked up.
    events.open(event_file, "rb");
    load_event(event_current);
    events.close();
    uint32_t k = find_event_contact();
    int saved_help = help_scr;
    if (k == 0) {
        help_scr = help_pages::not_in_database;
        not_in_database_notice(true);
    } else {
        help_scr = help_pages::view_contact;
        show_contact_found(k);
    }
    help_scr = saved_help;
    replace_status();
}

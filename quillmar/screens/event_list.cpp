/*
 * Lets the user walk through the family's events and change, add, find or delete them. One loop
 * draws the list around `event_current`, acts on a key, then brings the number back between 1 and
 * `event_total`, so an action may leave it out of range. Editing works in the shared `event`: the
 * record is loaded into it, changed there and stored only after both date and message are
 * accepted.
 */
#include "quillmar/screens/event_list.h"

#include <cstring>

#include "core/dates.h"
#include "core/record_file.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "pop/out.h"
#include "pop/pop.h"
#include "pop/status.h"
#include "quillmar/fields/date_entry.h"
#include "quillmar/fields/entry.h"
#include "quillmar/forms/event_forms.h"
#include "quillmar/forms/event_screen.h"
#include "quillmar/forms/find_window.h"
#include "quillmar/help.h"
#include "quillmar/help_pages.h"
#include "quillmar/print/envelope.h"
#include "quillmar/screens/empty_family.h"
#include "quillmar/state.h"
#include "quillmar/store/contact_store.h"
#include "quillmar/store/event_store.h"

namespace {
// The screen of a family without events, drawn again after each key.
void draw_no_events()
{
    gotoxy(20, 10);
    set_attr(0x7F);
    cputs("There are no events!");
    status(1, 7, " @4@Esc @1@Menu  @4@F4 @1@Add Event");
    status(73, 7, "@4@F1 @1@Help");
}

// Alt-F: the event found becomes current; the list then shows it as a move does.
void find_event()
{
    // A result of 0 leaves the selection alone, since events are numbered from 1.
    if (uint32_t found = find_record(event_file, event_layout, event_current, event_total))
        event_current = found;
}

// One key of the list; false when the user leaves.
bool act_on_key()
{
    int key;
    int scan_code = read_scan(key);
    if (key == 27)
        return false;
    // Ordinary characters arrive with a nonzero `key` and are dropped here. A movement key has
    // already been carried out by the call, so the switch sees only the other special keys.
    if (key != 0 || move_in_event_list(scan_code, event_current, event_total))
        return true;
    switch (scan_code) {
    case scan::f12: delete_event(); break;
    case scan::f4: add_event(); break;
    case scan::f8: update_event(); break;
    case scan::f1: help(); break;
    case scan::alt_v: show_contact(); break;
    case scan::alt_p: print_envelope(); break;
    case scan::alt_f: find_event(); break;
    default: break;
    }
    return true;
}
}  // namespace

void edit_events()
{
    help_scr = help_pages::event_list;
    pop_up(10, 4, 60, 18, 7, 14, 2);
    draw_event_heading("VIEW/EDIT EVENTS -\n\r");
    if (!wait_for_first_record(new_event_file, 3, add_event, draw_no_events)) {
        clear_pop();
        return;
    }
    // The wait sets a help page of its own before each key, so the list's page is put back.
    help_scr = help_pages::event_list;
    status(
        1, 7,
        " @4@Esc @1@Menu  @4@F4 @1@Add  @4@F8 @1@Edit  @4@F12 @1@Delete  @4@ALT-V@1@iew Contact");
    status(73, 7, "@4@F1 @1@Help ");
    gotoxy(20, 10);
    set_attr(0x77);
    cputs("                            ");
    for (;;) {
        show_event_counter(event_current, event_total);
        show_event_slots(event_total, event_current);
        hide();
        if (!act_on_key())
            break;
        // Tested before the range is corrected: with a total of 0 the lines below would turn the
        // selection from 1 into 0. The flag makes the next opening start with the empty notice.
        if (event_total == 0) {
            new_event_file = 1;
            break;
        }
        if (event_current < 1)
            event_current = 1;
        if (event_current > event_total)
            event_current = event_total;
    }
    clear_pop();
}

void update_event()
{
    store_status();
    int saved_help = help_scr;
    help_scr = help_pages::event_form;
    // Only read here: a family this user may only read still shows the event being edited.
    events.open(event_file, "rb");
    load_event(event_current);
    events.close();
    open_event_form(" EDIT EVENT -\n\r");
    // enter_date() changes `event.date` in place, so the loaded date is kept to tell afterwards
    // whether it changed.
    char orig_date[sizeof event.date];
    std::memcpy(orig_date, event.date, sizeof orig_date);
    show_event_form_labels();
    gotoxy(11, 5);
    out(event.company, 8, 7);
    gotoxy(11, 6);
    out(event.comment, 8, 7);

    gotoxy(11, 4);
    out(event.date, 10, 0);
    gotoxy(11, 4);
    bool accepted = false;
    if (enter_date(event.date, 0) == 0) {
        // A date left blank becomes today's.
        if (event.date[0] == ' ')
            std::memcpy(event.date, today, sizeof event.date);
        cat_day(event.date);
        gotoxy(11, 4);
        out(event.date, 8, 7);
        gotoxy(11, 6);
        out(event.comment, 10, 0);
        gotoxy(11, 6);
        accepted = entry(event.comment, 58, 58, 10, 0, 0) == 0;
    }
    if (accepted) {
        status(1, 7, " @0@Saving Event...");
        // Events stand in date order, so only an event with an unchanged date can be written over
        // its own record.
        if (std::strncmp(event.date, orig_date, 12) == 0)
            write_record(event_records(), event_current, &event);
        else
            move_event();
    }
    clear_pop();
    help_scr = saved_help;
    replace_status();
}

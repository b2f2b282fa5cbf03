/*
 * Works through the events that are due and runs the call screen, where the notes and next date of
 * one contact are typed. The due events are taken to be the first `due` numbers of the event file,
 * so the counter, slots and movement code of the full list serve here with `due` as the total.
 * `due` is lowered after a delete and counted again after an add or a completed call, and the
 * selection is then held between 1 and `due`. call_contact() works on the shared `record` and
 * `current`, which must name the same contact when it is called.
 */
#include "quillmar/screens/todays_events.h"

#include <algorithm>
#include <cstring>

#include "core/dates.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "pop/out.h"
#include "pop/pop.h"
#include "pop/status.h"
#include "quillmar/fields/date_entry.h"
#include "quillmar/forms/contact_screen.h"
#include "quillmar/forms/event_forms.h"
#include "quillmar/forms/event_screen.h"
#include "quillmar/help.h"
#include "quillmar/help_pages.h"
#include "quillmar/print/envelope.h"
#include "quillmar/state.h"
#include "quillmar/store/contact_store.h"
#include "quillmar/store/event_store.h"

namespace {
void legend()
{
    status(1, 7, " @4@Esc @1@Menu  @4@F4 @1@Add  @4@F12 @1@Delete  @4@ALT-V@1@iew  @4@ALT-C@1@all");
    status(73, 7, "@4@F1 @1@Help ");
}

// The screen of a family without events; false when the user left with Esc.
bool wait_for_first_event()
{
    // Only Esc and F4 lead anywhere; otherwise the notice is drawn again. An add that stores an
    // event sets `new_event_file` to 0 and so ends the loop, while a cancelled one comes back
    // here.
    while (new_event_file == 1) {
        help_scr = help_pages::todays_events_none;
        status(1, 7, " @4@Esc @1@Menu  @4@F4 @1@Add Event");
        status(73, 7, "@4@F1 @1@Help ");
        gotoxy(20, 10);
        set_attr(0x7F);
        cputs("There are no events!");
        hide();
        int key;
        int scan_code = read_answer(key);
        if (key == 27)
            return false;
        if (key == 0 && scan_code == scan::f4)
            add_event();
        help_scr = help_pages::todays_events;
    }
    return true;
}

void nothing_to_do()
{
    help_scr = help_pages::nothing_today;
    status(1, 7, " @0@                        Press a key to return to menu.");
    status(73, 7, "@4@F1 @1@Help ");
    gotoxy(20, 10);
    set_attr(0x7F);
    cputs("Nothing to do today!");
    int key;
    read_answer(key);
    help_scr = help_pages::todays_events;
}

// Alt-C on a due event: the call screen for its contact, and the event removed when the call
// was completed. `due` counts the due events; it is counted again, because the call may have
// added a due event in front of the others.
void call_for_event(uint32_t& due)
{
    events.open(event_file, "rb");
    load_event(event_current);
    events.close();
    uint32_t k = find_event_contact();
    if (k == 0) {
        not_in_database_notice(false);
    } else {
        load_record(k);
        // call_contact() ends in rewrite_record(), so `current` has to be the number of the
        // contact just loaded.
        current = k;
        // Both numbers are taken before the call, which may add an event. With the called event at
        // 3 of 8 and a new one placed at 2, the total becomes 9 and the event to delete is number
        // 4.
        uint32_t called = event_current;
        uint32_t events_before = event_total;
        if (call_contact() == 1) {
            event_current = std::min(called, event_total);
        } else {
            // An event the call added in front of the called one moved it down by one.
            if (event_total > events_before && event_current <= called)
                ++called;
            // `confirm` is 0 only while this delete runs; the user's own setting is put back
            // straight after.
            int saved_confirm = confirm;
            confirm = 0;
            event_current = called;
            delete_event();
            confirm = saved_confirm;
            due = count_due_events();
        }
    }
    legend();
}

void draw_call_screen()
{
    pop_up(10, 4, 60, 18, 7, 14, 2);
    clrscr();
    status(1, 7, "@0@                             Press a key when done");
    status(73, 7, "@4@F1 @1@Help");
    set_attr(0x70);
    cputs(" CALL CONTACT -      \n\r");
    draw_contact_rule();
    set_attr(0x7F);
    cputs("\n\r Company:");
    cputs("\n\r   Phone:                        State:");
    cputs("\n\n\r Contact:");
    cputs("\n\r  Direct:                          Fax:");
    cputs("\n\n\r    Last:");
    cputs("\n\n\r   Notes:");
    cputs("\n\n\n\n\r    Next:");
    gotoxy(1, 1);
    set_attr(0x77);
    putch(' ');
    struct placed {
        const char* text;
        int x, y;
    };
    // These places line up with the labels printed above, so a label and its entry must move
    // together. type_call() uses (11, 16) for the next date as well.
    const placed fields[] = {
        {record.company, 11, 4}, {record.phone, 11, 5},  {record.state, 50, 5},
        {record.contact, 11, 7}, {record.direct, 11, 8}, {record.fax, 41, 8},
        {record.last, 11, 10},   {record.next, 11, 16},
    };
    for (const placed& f : fields) {
        gotoxy(f.x, f.y);
        out(f.text, 8, 7);
    }
}

// The notes and the next date; false on Esc.
bool type_call()
{
    if (!type_notes(12, 0))
        return false;
    gotoxy(11, 16);
    out(record.next, 10, 0);
    gotoxy(11, 16);
    return enter_date(record.next, 0) == 0;
}
}  // namespace

int16_t call_contact()
{
    int saved_help = help_scr;
    help_scr = help_pages::call_contact;
    draw_call_screen();
    // The next date is typed straight into `record`. Leaving before rewrite_record() keeps the
    // file as it was, though `record` may already hold some of the typing.
    if (!type_call()) {
        clear_pop();
        help_scr = saved_help;
        return 1;
    }
    // This comes before the copy, so that the event gets the date in its finished form.
    cat_day(record.next);
    std::memcpy(event.date, record.next, sizeof event.date);
    std::memcpy(record.last, today, sizeof record.last);
    gotoxy(11, 16);
    out(record.next, 8, 7);
    if (record.next[0] != ' ')
        call_new_event();
    rewrite_record();
    list_companies();
    clear_pop();
    help_scr = saved_help;
    return 0;
}

void days_events()
{
    help_scr = help_pages::todays_events;
    pop_up(10, 4, 60, 18, 7, 14, 2);
    draw_event_heading("TODAY'S EVENTS -\n\r");
    if (!wait_for_first_event()) {
        clear_pop();
        return;
    }
    gotoxy(20, 10);
    set_attr(0x77);
    cputs("                            ");
    uint32_t due = count_due_events();
    if (due == 0) {
        nothing_to_do();
        clear_pop();
        return;
    }
    legend();
    // The loop uses `event_current` for its own place among the due events, so the full list's
    // place is kept aside. It is cut to the new total at the end: 9 becomes 7 if only 7 events
    // remain.
    uint32_t remembered = event_current;
    event_current = 1;
    while (due > 0) {
        show_event_counter(event_current, due);
        show_event_slots(due, event_current);
        hide();
        int key;
        int scan_code = read_scan(key);
        if (key == 27)
            break;
        if (key == 0 && !move_in_event_list(scan_code, event_current, due)) {
            if (scan_code == scan::f4) {
                uint32_t before = event_current;
                add_event();
                event_current = before;
                // Counted again: an event dated before the others would otherwise push the last
                // due one out of the list.
                due = count_due_events();
            } else if (scan_code == scan::f12) {
                uint32_t events_before = event_total;
                delete_event();
                // `due` falls only when the total shows that a record has really gone.
                if (event_total < events_before)
                    --due;
            } else if (scan_code == scan::f1) {
                help();
            } else if (scan_code == scan::alt_v) {
                show_contact();
            } else if (scan_code == scan::alt_c) {
                call_for_event(due);
            } else if (scan_code == scan::alt_p) {
                print_envelope();
            }
        }
        // std::clamp requires a lower bound no greater than the upper one, hence the test for 0.
        // Deleting the last of 4 due events leaves 3, and the selection moves from 4 to 3.
        if (due > 0)
            event_current = std::clamp<uint32_t>(event_current, 1, due);
    }
    clear_pop();
    event_current = std::min(remembered, event_total);
}

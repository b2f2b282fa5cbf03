#include "quillmar/screens/browser.h"

#include <cstring>
#include <string>

#include "platform/console.h"
#include "platform/keys.h"
#include "pop/out.h"
#include "pop/pop.h"
#include "pop/status.h"
#include "quillmar/forms/contact_screen.h"
#include "quillmar/forms/event_forms.h"
#include "quillmar/forms/find_window.h"
#include "quillmar/forms/pick_list.h"
#include "quillmar/help.h"
#include "quillmar/help_pages.h"
#include "quillmar/print/envelope.h"
#include "quillmar/screens/contact_form.h"
#include "quillmar/screens/empty_family.h"
#include "quillmar/screens/todays_events.h"
#include "quillmar/state.h"
#include "quillmar/store/check_delete.h"
#include "quillmar/store/contact_store.h"

namespace {
// What a key of the browser leads to.
enum class next_step {
    read_again,  // not a key of the browser
    redraw,      // show the (possibly new) current record
    edit,        // F8
    leave,       // Esc
};

void draw_heading()
{
    set_attr(112);
    clrscr();
    set_attr(119);
    putch(' ');
    set_attr(112);
    cputs("VIEW/EDIT CONTACTS -      \n\r");
    draw_contact_rule();
}

void browsing_status()
{
    status(1, 7, " @4@Esc @1@Menu");
    status(11, 7,
           "@4@ ALT-L@1@ist  @4@ALT-C@1@all  @4@ALT-E@1@vent  @4@F4 @1@Add  @4@F8 @1@Edit  @4@F12 "
           "@1@Del  ");
    status(73, 7, "@4@F1 @1@Help");
}

// The screen of a family without contacts; false when the user left with Esc.
bool wait_for_first_contact()
{
    status(1, 7, " @4@Esc @1@Menu  @4@F4 @1@Add Contact");
    status(73, 7, "@4@F1 @1@Help");
    gotoxy(20, 10);
    set_text_color(15);
    cputs("There are no contacts!");
    hide();
    return wait_for_first_record(new_data_file, 13, add_rec);
}

// The record at `current`: company, street and counter always; the rest only when no key is
// waiting, so that holding a key steps quickly and the rest shows when it is let go.
void show_current()
{
    load_record(current);
    show_company_and_street();
    gotoxy(2, 18);
    set_attr(0x75);
    // At the width of the largest counter, so that a shorter one leaves no old digit behind.
    cprintf("%-21s", (std::to_string(current) + "/" + std::to_string(total)).c_str());
    if (!key_waiting())
        show_lower_fields();
}

void delete_current()
{
    int yes = 1;
    if (confirm == 1) {
        status(12, 7, "  @15@Type 'Y' to delete this record.  Any other response will cancel.");
        yes = check_delete();
    }
    if (yes == 1) {
        status(1, 7, " @0@Deleting Record...");
        delete_record();
    }
    if (confirm == 1)
        clear_pop();
    list_companies();
}

// Alt-F: the contact found becomes current, and is shown as a step shows it.
void find_contact()
{
    if (uint32_t found = find_record(data_file, contact_layout, current, total))
        current = found;
}

next_step act_on(int scan_code)
{
    switch (scan_code) {
    case scan::up:
    case scan::left:
        if (current > 1)
            --current;
        return next_step::redraw;
    case scan::down:
    case scan::right:
        if (current < total)
            ++current;
        return next_step::redraw;
    case scan::home: current = 1; return next_step::redraw;
    case scan::end: current = total; return next_step::redraw;
    case scan::f1: help(); return next_step::redraw;
    case scan::f4:
        add_rec();
        hide();
        return next_step::redraw;
    case scan::f8: return next_step::edit;
    case scan::f12: delete_current(); return next_step::redraw;
    case scan::alt_l: pick_list(); return next_step::redraw;
    case scan::alt_c: call_contact(); return next_step::redraw;
    case scan::alt_e: new_event(); return next_step::redraw;
    case scan::alt_p: print_envelope(); return next_step::redraw;
    case scan::alt_f: find_contact(); return next_step::redraw;
    default: return next_step::read_again;
    }
}

next_step read_browser_key()
{
    for (;;) {
        int key;
        int scan_code = read_scan(key);
        help_scr = help_pages::contact_browser;
        if (key == 27)
            return next_step::leave;
        if (key != 0)
            continue;
        next_step step = act_on(scan_code);
        if (step != next_step::read_again)
            return step;
    }
}

// A field is shown as being edited (light green on black) before its editor runs.
bool edit_field(const contact_field& field)
{
    gotoxy(field.x, field.y);
    out(field.text, 10, 0);
    return type_field(field, 0);
}

// The company, asked again while it is blank or another contact's.
bool edit_company()
{
    for (;;) {
        if (!edit_field({record.company, field_kind::text, 11, 4, 49}))
            return false;
        uint32_t duplicate = check_duplicate();
        help_scr = help_pages::company_refused;
        if (record.company[0] != ' ' && (duplicate == 0 || duplicate == current))
            break;
    }
    help_scr = help_pages::contact_browser;
    return true;
}

// F8: every field in the order of the form; Esc anywhere writes nothing.
void edit_current()
{
    status(1, 7, " @4@Esc @1@Cancel Edit  @4@Enter @1@Next Field");
    status(73, 7, "@4@F1 @1@Help");
    char orig_company[80];
    std::memcpy(orig_company, record.company, sizeof record.company);
    bool done = edit_company();
    for (const contact_field& field : middle_fields())
        done = done && edit_field(field);
    done = done && type_notes(15, 0);
    if (!done)
        return;
    if (std::memcmp(record.company, orig_company, 49) != 0)
        move_record();
    else
        rewrite_record();
}
}  // namespace

void edit_rec()
{
    pop_up(10, 4, 60, 18, 7, 14, 2);
    help_scr = help_pages::contact_browser;
    for (;;) {
        draw_heading();
        if (new_data_file == 1) {
            if (!wait_for_first_contact())
                break;
            draw_heading();  // the notice goes before the form is drawn over it
        }
        gotoxy(1, 3);
        draw_contact_labels();
        next_step step;
        do {
            if (new_data_file == 1) {
                clear_pop();
                return;
            }
            browsing_status();
            show_current();
            hide();
            step = read_browser_key();
        } while (step == next_step::redraw);
        if (step == next_step::leave)
            break;
        edit_current();
        set_attr(120);
        list_companies();
    }
    clear_pop();
}

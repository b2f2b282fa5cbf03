#include "quillmar/contact_form.h"

#include <cstring>

#include "core/dates.h"
#include "platform/console.h"
#include "pop/pop.h"
#include "pop/status.h"
#include "quillmar/contact_screen.h"
#include "quillmar/contact_store.h"
#include "quillmar/date_entry.h"
#include "quillmar/entry.h"
#include "quillmar/event_forms.h"
#include "quillmar/phone.h"
#include "quillmar/state.h"

namespace {
// A black bar of `width` cells at (x, y), the cursor back on its first cell.
void paint_bar(int x, int y, int width)
{
    gotoxy(x, y);
    set_attr(10);
    for (int i = 0; i < width; ++i)
        putch(' ');
    gotoxy(x, y);
}

void draw_form()
{
    set_attr(112);
    clrscr();
    status(1, 7, " @4@Esc @1@Cancel Entry @4@ Enter @1@Next Field");
    status(73, 7, "@4@F1 @1@Help");
    set_text_color(0);
    cputs(" ADD CONTACTS -\n\r");
    draw_contact_rule();
    draw_contact_labels();
}

// Runs one text field's editor on an empty bar; false on Esc.
bool text_field(char* field, int x, int y, int width)
{
    paint_bar(x, y, width);
    if (entry(field, width, width, 10, 0, 1) == 1)
        return false;
    gotoxy(x, y);
    out(field, 8, 7);
    return true;
}

bool phone_field(char* field, int x, int y)
{
    paint_bar(x, y, 14);
    if (enter_phone(field, 1) == 1)
        return false;
    gotoxy(x, y);
    out(field, 8, 7);
    return true;
}

bool date_field(char* field, int x, int y)
{
    paint_bar(x, y, 12);
    if (enter_date(field, 1) == 1)
        return false;
    cat_day(field);
    gotoxy(x, y);
    out(field, 8, 7);
    return true;
}

// The company, asked until it is neither blank nor already in the family; false on Esc.
bool company_field()
{
    std::memset(record.company, ' ', 49);
    record.company[49] = '\0';
    for (;;) {
        paint_bar(11, 4, 49);
        if (entry(record.company, 49, 49, 10, 0, 1) == 1)
            return false;
        uint32_t duplicate = check_duplicate();
        help_scr = 23;
        if (record.company[0] != ' ' && duplicate == 0)
            break;
    }
    help_scr = 14;
    gotoxy(11, 4);
    out(record.company, 8, 7);
    return true;
}

// A follow-up date becomes an event at once, if the user stores one.
void offer_next_date_event()
{
    if (record.next[0] == ' ')
        return;
    std::memcpy(event.date, record.next, sizeof event.date);
    std::memcpy(event.company, record.company, sizeof event.company);
    call_new_event();
}

bool notes_field()
{
    set_attr(10);
    for (int row = 15; row <= 17; ++row) {
        gotoxy(11, row);
        for (int i = 0; i < 49; ++i)
            putch(' ');
    }
    gotoxy(11, 15);
    if (entry(record.notes, 147, 49, 10, 0, 1) == 1)
        return false;
    gotoxy(11, 15);
    display_notes(147, 49, 8, 7);
    return true;
}

// Types one contact; false when the user left with Esc.
bool type_contact()
{
    if (!company_field() || !text_field(record.street, 11, 5, 49) ||
        !text_field(record.city, 11, 6, 21) || !text_field(record.state, 41, 6, 2) ||
        !text_field(record.zip, 50, 6, 10) || !phone_field(record.phone, 11, 7) ||
        !text_field(record.contact, 11, 9, 49) || !phone_field(record.direct, 11, 10) ||
        !phone_field(record.fax, 41, 10) || !date_field(record.initial, 11, 12) ||
        !date_field(record.written, 41, 12) || !date_field(record.next, 11, 13))
        return false;
    offer_next_date_event();
    return date_field(record.last, 41, 13) && notes_field();
}
}  // namespace

void add_rec()
{
    pop_up(10, 4, 60, 18, 7, 14, 2);
    help_scr = 14;
    current = 1;
    for (;;) {
        draw_form();
        if (!type_contact())
            break;
        if (save_record()) {
            ++total;
            list_companies();
        }
    }
    clear_pop();
}

#include "quillmar/screens/contact_form.h"

#include <cstring>

#include "platform/console.h"
#include "pop/out.h"
#include "pop/pop.h"
#include "pop/status.h"
#include "quillmar/forms/contact_screen.h"
#include "quillmar/forms/event_forms.h"
#include "quillmar/help_pages.h"
#include "quillmar/state.h"
#include "quillmar/store/contact_store.h"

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

// A new field's editor runs on an empty bar of the field's width.
bool new_field(const contact_field& field)
{
    paint_bar(field.x, field.y, field.width);
    return type_field(field, 1);
}

// The company, typed with `type` until it is neither blank nor already in the family; false on
// Esc.
bool ask_company(bool (*type)(const contact_field&))
{
    for (;;) {
        if (!type({record.company, field_kind::text, 11, 4, 49}))
            return false;
        uint32_t duplicate = check_duplicate();
        help_scr = help_pages::company_refused;
        if (record.company[0] != ' ' && duplicate == 0)
            break;
    }
    help_scr = help_pages::contact_form;
    return true;
}

// The company of a new contact, from an empty field.
bool company_field()
{
    std::memset(record.company, ' ', 49);
    record.company[49] = '\0';
    return ask_company(new_field);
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

// Types one contact; false when the user left with Esc.
bool type_contact()
{
    if (!company_field())
        return false;
    for (const contact_field& field : middle_fields()) {
        if (!new_field(field))
            return false;
        if (field.text == record.next)
            offer_next_date_event();
    }
    return type_notes(15, 1);
}

// A field of what was typed, edited again from its value, shown as being edited first.
bool retype_field(const contact_field& field)
{
    gotoxy(field.x, field.y);
    out(field.text, 10, 0);
    return type_field(field, 0);
}

// After a save the disk refused (its FILE ERROR answered), the form keeps what was typed: each
// field is edited again from its value, so the contact can be stored once there is room. The
// follow-up date's event was offered the first time and is not offered again.
bool retype_contact()
{
    show_company_and_street();
    show_lower_fields();
    if (!ask_company(retype_field))
        return false;
    for (const contact_field& field : middle_fields())
        if (!retype_field(field))
            return false;
    return type_notes(15, 0);
}
}  // namespace

void add_rec()
{
    pop_up(10, 4, 60, 18, 7, 14, 2);
    help_scr = help_pages::contact_form;
    current = 1;
    bool refused = false;
    for (;;) {
        draw_form();
        if (!(refused ? retype_contact() : type_contact()))
            break;
        refused = !save_record();
        if (!refused) {
            ++total;
            list_companies();
        }
    }
    clear_pop();
}

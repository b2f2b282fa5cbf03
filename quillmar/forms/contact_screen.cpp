/*
 * Draws the contact form and runs the editors on the fields of the global record. middle_fields is
 * the table behind both display and typing: show_lower_fields walks it to paint the values, and
 * type_field takes one entry, runs the editor for its kind and repaints the value once it is
 * accepted. The notes span three rows and have their own routine. Positions count from the corner
 * of the current window, so the caller opens that first.
 */
#include "quillmar/forms/contact_screen.h"

#include "core/dates.h"
#include "platform/console.h"
#include "pop/out.h"
#include "quillmar/fields/date_entry.h"
#include "quillmar/fields/entry.h"
#include "quillmar/fields/phone.h"
#include "quillmar/state.h"
#include "quillmar/store/contact_store.h"

namespace {
void show_at(const char* text, int x, int y)
{
    gotoxy(x, y);
    out(text, 8, 7);
}

// The editor's result: 0 accepted, 1 Esc.
int run_editor(const contact_field& field, int is_new)
{
    switch (field.kind) {
    case field_kind::phone: return enter_phone(field.text, is_new);
    case field_kind::date: {
        int result = enter_date(field.text, is_new);
        // The weekday goes on only after acceptance, and before type_field repaints the text.
        if (result == 0)
            cat_day(field.text);
        return result;
    }
    case field_kind::text: break;
    }
    return entry(field.text, field.width, field.width, 10, 0, is_new);
}
}  // namespace

const std::vector<contact_field>& middle_fields()
{
    // Built on the first call and kept; the entries point into the global record, so loading
    // another contact into the same buffers needs no new table.
    static const std::vector<contact_field> fields = {
        {record.street, field_kind::text, 11, 5, 49},
        {record.city, field_kind::text, 11, 6, 21},
        {record.state, field_kind::text, 41, 6, 2},
        {record.zip, field_kind::text, 50, 6, 10},
        {record.phone, field_kind::phone, 11, 7, 14},
        {record.contact, field_kind::text, 11, 9, 49},
        {record.direct, field_kind::phone, 11, 10, 14},
        {record.fax, field_kind::phone, 41, 10, 14},
        {record.initial, field_kind::date, 11, 12, 12},
        {record.written, field_kind::date, 41, 12, 12},
        {record.next, field_kind::date, 11, 13, 12},
        {record.last, field_kind::date, 41, 13, 12},
    };
    return fields;
}

void draw_contact_rule()
{
    set_text_color(14);
    for (int i = 0; i < 60; ++i)
        putch(0xC4);
}

void draw_contact_labels()
{
    set_attr(127);
    cputs("\n\r Company:");
    cputs("\n\r  Street:");
    cputs("\n\r    City:                        State:     Zip:");
    cputs("\n\r   Phone:");
    cputs("\n\n\r Contact:");
    cputs("\n\r  Direct:                          Fax:");
    cputs("\n\n\r Initial:                      Written:");
    cputs("\n\r    Next:                         Last:");
    cputs("\n\n\r   Notes:");
    gotoxy(1, 1);
    set_attr(119);
    putch(' ');
}

void show_company_and_street()
{
    show_at(record.company, 11, 4);
    show_at(record.street, 11, 5);
}

void show_lower_fields()
{
    for (const contact_field& field : middle_fields())
        if (field.text != record.street)
            show_at(field.text, field.x, field.y);
    gotoxy(11, 15);
    display_notes(147, 49, 8, 7);
}

bool type_field(const contact_field& field, int is_new)
{
    gotoxy(field.x, field.y);
    // Esc returns before the repaint at rest, so what the editor left on the screen stays.
    if (run_editor(field, is_new) == 1)
        return false;
    show_at(field.text, field.x, field.y);
    return true;
}

bool type_notes(int row, int is_new)
{
    if (is_new == 1) {
        set_attr(10);
        // Three rows of 49 cells hold the 147 characters given to entry.
        for (int r = row; r < row + 3; ++r) {
            gotoxy(11, r);
            for (int i = 0; i < 49; ++i)
                putch(' ');
        }
    } else {
        gotoxy(11, row);
        display_notes(147, 49, 10, 0);
    }
    gotoxy(11, row);
    if (entry(record.notes, 147, 49, 10, 0, is_new) == 1)
        return false;
    gotoxy(11, row);
    display_notes(147, 49, 8, 7);
    return true;
}

/*
 * Draws the contact window's fixed parts and the values of the global `record`, at positions
 * within a text window 60 columns wide. The rule comes before the labels: its 60 cells fill row 2
 * and carry the cursor to row 3, where the labels start counting.
 */
#include "quillmar/contact_screen.h"

#include "platform/console.h"
#include "quillmar/contact_store.h"
#include "quillmar/entry.h"
#include "quillmar/state.h"

namespace {
struct placed_field {
    char* text;
    int x, y;
};

void show_at(char* text, int x, int y)
{
    gotoxy(x, y);
    out(text, 8, 7);
}
}  // namespace

void draw_contact_rule()
{
    set_text_color(14);
    for (int i = 0; i < 60; ++i)
        putch(0xC4);
}

// The line feeds alone decide the rows, so a change here must be matched in the coordinates of the
// values below.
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
    // These point into `record` itself, so each call shows its present content.
    const placed_field fields[] = {
        {record.city, 11, 6},     {record.state, 41, 6},   {record.zip, 50, 6},
        {record.phone, 11, 7},    {record.contact, 11, 9}, {record.direct, 11, 10},
        {record.fax, 41, 10},     {record.initial, 11, 12}, {record.written, 41, 12},
        {record.next, 11, 13},    {record.last, 41, 13},
    };
    for (const placed_field& f : fields)
        show_at(f.text, f.x, f.y);
    gotoxy(11, 15);
    display_notes(147, 49, 8, 7);
}

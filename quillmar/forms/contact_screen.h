// quillmar/forms/: what the screens open (the contact view and fields, the event forms, the pick
// lists). It uses the manager's editors and store and below, never a screen.
//
// What the contact screens draw and type alike: the rule under the title, the labels, the
// fields of `record` with their places, and the values at rest.
#pragma once

#include <vector>

// How a field is typed.
enum class field_kind { text, phone, date };

// One field of `record` on the contact form, at (x, y) of the window.
struct contact_field {
    char* text;
    field_kind kind;
    int x, y;
    int width;  // cells on the screen
};

// The fields from street to last contact date, in the order the form types them; the company
// and the notes, which have rules of their own, stand before and after them.
const std::vector<contact_field>& middle_fields();

// Row 2 of the window: 60 horizontal lines in yellow on light grey.
void draw_contact_rule();
// The field labels, from the cursor on (row 3, so that they land on rows 4 to 15), then the
// blank over the first cell of the title.
void draw_contact_labels();
// Company and street of `record`, dark grey on light grey.
void show_company_and_street();
// The other eleven fields and the notes.
void show_lower_fields();

// Runs the field's editor with `is_new`, the cursor on the field's first cell, then shows the
// field at rest (a date with its weekday added). False when the user left with Esc.
bool type_field(const contact_field& field, int is_new);
// The notes of `record`, typed from (11, row): a new text starts on three empty bars, an existing
// one is first shown in the editing colours. Shown at rest afterwards; false on Esc.
bool type_notes(int row, int is_new);

// What the contact browser and the add form draw alike: the rule under the title, the labels,
// and the values of `record` at rest.
#pragma once

// Row 2 of the window: 60 horizontal lines in yellow on light grey.
void draw_contact_rule();
// The field labels, from the cursor on (row 3, so that they land on rows 4 to 15), then the
// blank over the first cell of the title.
void draw_contact_labels();
// Company and street of `record`, dark grey on light grey.
void show_company_and_street();
// The other eleven fields and the notes.
void show_lower_fields();

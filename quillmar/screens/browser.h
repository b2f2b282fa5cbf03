// quillmar/screens/: the browser, the add form, the event list, today's events and the call. They
// use the forms and everything below; the menu above opens them.
//
// The contact browser: one contact of the family at a time, in company order, with keys to step,
// pick, add, edit and delete.
#pragma once

// Returns on Esc, or by itself when the last contact has been deleted.
void edit_rec();

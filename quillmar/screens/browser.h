// The contact browser: one contact of the family at a time, in company order, with keys to step,
// pick, add, edit and delete.
#pragma once

// Returns on Esc, or by itself when the last contact has been deleted.
void edit_rec();

// The range of a printout: the first company, then the last, chosen from the company name list.
#pragma once

// The record number of the first company, -1 when the user pressed Esc, 0 when the family has
// no contacts. With a first company, `current` holds the number of the last one, which can come
// before the first (nothing is then printed) but never after the last contact.
int pick_print_range();

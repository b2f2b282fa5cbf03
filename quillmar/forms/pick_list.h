// The company pick list: five names of the company name list at a time, chosen with the arrows.
#pragma once

#include <cstdint>

// Enter makes the chosen contact current; Esc leaves `current` as it was. With `current` 0 the
// list starts with nothing chosen, and Enter before any move gives back 0. Does nothing for a
// family without contacts. The caller loads and shows the record.
void pick_list();

// The list window itself: the user moves `chosen` (0: nothing chosen yet) over the company names
// until Enter (true) or Esc (false). The caller sets the help page and has checked that the
// family has contacts.
bool choose_company(uint32_t& chosen);

// The company pick list: five names of the company name list at a time, chosen with the arrows.
#pragma once

// Enter makes the chosen contact current; Esc leaves `current` as it was. With `current` 0 the
// list starts with nothing chosen, and Enter before any move gives back 0. Does nothing for a
// family without contacts. The caller loads and shows the record.
void pick_list();

// The event forms and the look-up of an event's contact.
#pragma once

#include <cstdint>

// F4 in the event lists: date, company and message of one event after the other, until Esc.
void add_event();
// Alt-E in the contact browser: one event for the contact in `record`.
void new_event();
// One event for `event`'s date (the caller's copy of a contact's next date) and the company of
// `record`: the user types its message and stores it with Enter, or drops it with Esc.
void call_new_event();
// Types `event`'s company at the cursor, or chooses it from the pick list with Alt-L as the
// first key. 0 when a company was entered or picked, 1 on Esc.
int16_t enter_event_company();
// The company pick list for an event: a choice makes that contact current and copies its
// company into `event`.
void event_pick_list();
// Alt-V: the whole contact of event `event_current`'s company, which becomes current.
void show_contact();

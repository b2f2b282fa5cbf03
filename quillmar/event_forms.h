// The event forms that other screens open.
#pragma once

// Offers an event for `event`'s date and company (a contact's next date): the user types its
// message and stores it with Enter, or drops it with Esc.
void call_new_event();

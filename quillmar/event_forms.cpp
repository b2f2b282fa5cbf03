#include "quillmar/event_forms.h"

// The event form itself is not written yet: the next date of a contact offers no event so far.
void call_new_event() {}

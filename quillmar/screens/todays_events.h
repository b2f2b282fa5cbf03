// Today's events: every event dated today or earlier, worked through one call at a time.
#pragma once

#include <cstdint>

void days_events();
// The call screen for the contact in `record` (number `current`): notes and next date are
// typed, the last date becomes today, an event for the next date may be added, and the contact
// is written back. 0 when the call was completed, 1 on Esc (nothing written).
int16_t call_contact();

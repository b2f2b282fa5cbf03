// The event list: every event of the family in date order, five at a time.
#pragma once

// Runs until Esc, or until the last event has been deleted.
void edit_events();
// Edits the date and message of event `event_current`; the company stays.
void update_event();

// The wait on the screen of a family that has no contacts, or no events, yet.
#pragma once

// Reads keys while `still_empty` is 1: F4 runs `add` (which sets it to 0 once a record is in),
// F1 shows help page `help_page`, set afresh before each key since `add` has its own. `draw`,
// when given, draws the screen again before each key. False when the user left with Esc.
bool wait_for_first_record(const int& still_empty, int help_page, void (*add)(),
                           void (*draw)() = nullptr);

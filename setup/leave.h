// Leaving setup: save, leave without saving, or go back to the menu.
#pragma once

// Asks whether to save. Y saves and ends the program; any other key asks whether to leave
// without saving, where Y ends the program and any other key comes back to the menu with every
// change still held. A save that cannot be made says why and comes back to the menu, so the
// user can put it right and save again.
void leave_setup();

struct save_recovery;

// Says, in a window answered with any key, that a save cut short was completed or taken back
// when setup started (or could not be).
void tell_of_interrupted_save(const save_recovery& found);

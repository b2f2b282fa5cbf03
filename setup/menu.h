// setup from its start to its end: the program files checked, the desktop, the settings read,
// and the menu that opens the view and the three editors.
#pragma once

// Returns only by ending the program (on leaving, or when a program file is missing).
[[noreturn]] void setup_main();

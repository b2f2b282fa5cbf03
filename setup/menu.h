// setup/: the setup program. Its state (state.h) holds the working copies of the settings; the
// menu (this file) and main are its top; the view pages, the editors and the saving stand under
// them. It uses only platform/, pop/, core/ and fields/, never another program's folder.
//
// setup from its start to its end: the program files checked, the desktop, the settings read,
// and the menu that opens the view and the three editors.
#pragma once

// Returns only by ending the program (on leaving, or when a program file is missing).
[[noreturn]] void setup_main();

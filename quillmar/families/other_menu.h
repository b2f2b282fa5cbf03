// quillmar/families/: the data families, the other-options menu, the introduction and the
// information screen. They use the screens and everything below; the main menu opens them.
//
// The other-options menu of the main menu: the data family screens, the introduction and the
// information screen.
#pragma once

// Returns on Esc; every choice comes back to it.
void other_menu();

// Who makes the program and how to reach them, until a key.
void show_author();

// The main menu: the title bar, the five functions and the end of the run.
#pragma once

[[noreturn]] void menu();

// What the main menu does before it waits for each key: the contact backup is copied afresh
// and the company name list rebuilt.
void refresh_family_files();

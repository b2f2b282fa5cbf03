// The files of the current data family: their names, their record counts, and the refresh of
// the backup and the company list that the main menu does before each key.
#pragma once

#include <cstdint>

// Builds the file names of the family `family` in the data directory of the settings, and the
// help file's name in the program directory; counts the contacts and the events. Without the
// help file the program directory is wrong: the program ends through emergency().
void make_file_names();
uint32_t find_total();
uint32_t find_event_total();

// Clears the screen, says that the program directory is not set and ends the program.
[[noreturn]] void emergency();

// The contact backup copied afresh and the company name list rebuilt.
void refresh_family_files();

// The families file of the data directory: every data family that has a contact or an event
// file there, one 51-byte record per family (the name in upper case, blank-padded to 49
// characters, CR LF), in ascending byte order with no name twice. Nothing keeps it up to date:
// the family screens rebuild it each time they open, through the scratch files families.tmp and
// temp.tmp of the same directory, which stay behind.
#pragma once

#include <string>
#include <vector>

inline constexpr int family_record_size = 51;
inline constexpr int family_name_cells = 49;

// Searches the data directory for "*.dat" and "*.evn" and writes the families file. Only files
// whose name is a family name, a dot and the extension count: a host file such as "my notes.dat"
// or "a.b.dat" is no family. A data directory this user may not write gets no files: the
// families are then read from the directory itself each time.
void list_data_families();

// Puts the base names of temp.tmp into ascending byte order, each once, in families.tmp (and
// temp.tmp). False when either could not be written.
bool sort_dir();

// Writes the families file from the names of families.tmp.
void add_spaces();

// The number of records of the families file; 0 when it cannot be opened.
int get_families();

// Records first .. first + count - 1 of the families file (1-based), each its 49 name cells;
// fewer when the file ends sooner.
std::vector<std::string> read_families(int first, int count);

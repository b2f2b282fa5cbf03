// The one place where the contact manager moves to another data family.
#pragma once

#include <string>

// Makes `name` (a family name) the current family: its lock, its file names, its contact and
// event counts (0 for a family without files, whose files come with its first save), and
// contact and event 1, with whatever notices opening it calls for. A family that another copy
// of Quillmar holds is not opened: a notice says so and the program stays where it was (false).
bool switch_family(const std::string& name);

// Family names match whatever their case, as their files do: CONTACTS is contacts.dat.
bool same_family(const std::string& a, const std::string& b);
bool is_current_family(const std::string& name);

// The one place where the contact manager moves to another data family.
#pragma once

#include <string>

// Makes `name` (a family name) the current family: its file names, its contact and event counts
// (0 for a family without files, whose files come with its first save), and contact and event 1.
void switch_family(const std::string& name);

// Family names match whatever their case, as their files do: CONTACTS is contacts.dat.
bool same_family(const std::string& a, const std::string& b);
bool is_current_family(const std::string& name);

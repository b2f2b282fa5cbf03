// Data family names: the base name of a family's data files, the same rule wherever a name is
// typed or found on the disk. A name of this rule is a single file-name part of at most eight
// characters, so it can never lead out of the data directory.
#pragma once

#include <string_view>

// Letters, digits and _ - $ ~ ! # % & ' ( ) @ ^ { }.
bool family_name_char(int ch);

// 1 to 8 characters, each a family name character.
bool valid_family_name(std::string_view name);

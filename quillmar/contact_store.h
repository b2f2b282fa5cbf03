// The contact file of the current family and the files derived from it.
#pragma once

// Replaces the whole content of `to_name` with that of `from_name`, creating it if needed; when
// `from_name` cannot be opened, `to_name` is left empty.
void copy_file(const char* from_name, const char* to_name);

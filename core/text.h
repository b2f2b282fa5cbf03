// Blank-padded texts.
#pragma once

// The length of `str` without its trailing blanks.
int find_end(const char* str);

// Cuts `str` after its last non-blank character and appends `add` without its trailing blanks.
// `str` must have room.
void str_add(char* str, const char* add);

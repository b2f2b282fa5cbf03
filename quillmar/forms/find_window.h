// Alt-F of the browser and the event list: the one-line window that asks for a text, and the
// search through the screen's record file that follows it.
#pragma once

#include <cstdint>

#include "core/record_search.h"

// Asks for the text in its window, offering the last one (find_text), and looks for it in the
// records of `file_name` after record `after` of `count`, going on from the first after the last.
// Gives the number of the record found; 0 after Esc, a text of blanks, or the "Not found!"
// notice. The status line and help_scr are the caller's again when it returns.
uint32_t find_record(const char* file_name, const record_layout& layout, uint32_t after,
                     uint32_t count);

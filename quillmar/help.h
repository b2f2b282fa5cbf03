// Context help: the page of quillmar.hlp for the current help_scr, in its own framed window
// over whatever is on the screen, until Esc. The introduction draws its pages the same way.
#pragma once

#include <string>
#include <vector>

void help();

// Writes one page line into screen row y - 1 from column `left` to `right` on background `bg`,
// with the status line's colour switches; the rest of the row is blanked.
void show(int left, int y, int right, int bg, const char* mess);

// A page of the help file, as read from its offset.
struct help_page {
    long offset = 0;
    bool marked = false;       // the marker byte stood at offset - 1
    std::string after_marker;  // without a marker: the 150 bytes that follow, for the notice
    int left = 0, top = 0, right = 0, bottom = 0;  // the text window, kept on the screen
    int hx = 1, hy = 1;                            // cursor rest, within the text window
    std::vector<std::string> lines;
    bool has_shadow() const { return bottom <= 22; }
};

help_page read_help_page(long offset);

// Frame, shadow, text and cursor rest, straight over the screen; nothing is saved.
void draw_help_page(const help_page& page);

// The notice for a page without its marker: shown in its own box until a key, then the box, the
// text window, the attribute and the cursor are put back.
void offset_invalid_notice(const help_page& page);

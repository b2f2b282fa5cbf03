// The five-row scrolling list of names that the pick list, the print range and both family
// windows show. A row is a blank, 38 name cells and a blank across the text window; the
// selection is a bar over the name cells. Names are drawn byte for byte as glyphs: a control
// byte of a damaged name is shown, never acted on as console output would.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class dos_file;

inline constexpr int name_rows = 5;  // rows shown at once
inline constexpr int name_cells = 38;
inline constexpr unsigned char name_attr = 0x07;      // light grey on black
inline constexpr unsigned char name_bar_attr = 0x0A;  // light green on black

// The next line of a company list file, cut to the name cells.
std::string next_name(dos_file& list);

// Text-window row `row` as a list row showing `name` (cut or padded to the name cells), in grey.
void draw_name_row(int row, std::string_view name);

// The bar: the name cells of text-window row `row` in `attr`, their characters kept.
void paint_name_bar(int row, unsigned char attr);

// The entry on the list's first row while `chosen` of `count` is selected: the selection keeps
// the middle row except near either end, and five entries are shown whenever there are five.
uint32_t first_name_shown(uint32_t chosen, uint32_t count);

/*
 * Reads and draws the rows of a five-row name list. Rows and bar go straight to screen cells, so
 * the window's origin is added to each position and the cursor is not used.
 */
#include "quillmar/forms/name_list.h"

#include "platform/console.h"
#include "platform/files.h"
#include "platform/video.h"

std::string next_name(dos_file& list)
{
    std::string line;
    list.read_line(line, 50);
    if (line.size() > static_cast<std::size_t>(name_cells))
        line.resize(name_cells);
    return line;
}

void draw_name_row(int row, std::string_view name)
{
    const text_info window = get_text_info();
    const int left = window.winleft, screen_row = window.wintop + row - 1;
    put_cell(left, screen_row, ' ', name_attr);
    for (int k = 0; k < name_cells; ++k) {
        auto ch = static_cast<unsigned char>(k < static_cast<int>(name.size()) ? name[k] : ' ');
        put_cell(left + 1 + k, screen_row, ch, name_attr);
    }
    put_cell(left + 1 + name_cells, screen_row, ' ', name_attr);
}

void paint_name_bar(int row, unsigned char attr)
{
    const text_info window = get_text_info();
    for (int k = 1; k <= name_cells; ++k)
        set_cell_attr(window.winleft + k, window.wintop + row - 1, attr);
}

uint32_t first_name_shown(uint32_t chosen, uint32_t count)
{
    // The offsets below assume five rows. With 10 names, choice 5 starts at 3, and choice 9 starts
    // at 6 so that the last row is filled.
    if (count < static_cast<uint32_t>(name_rows) || chosen <= 3)
        return 1;
    if (chosen > count - 2)
        return count - 4;
    return chosen - 2;
}

/*
 * Keeps the text page in one flat array and turns 1-based columns and rows into offsets in it. The
 * cell functions test the range before indexing; code that writes through video_memory() must do
 * so itself.
 */
#include "platform/video.h"

namespace {
unsigned char cells[screen_cells * 2];

bool on_screen(int col, int row)
{
    return col >= 1 && col <= screen_cols && row >= 1 && row <= screen_rows;
}

// (80, 25) gives (24 * 80 + 79) * 2 = 3998, the last character byte.
int byte_of(int col, int row) { return ((row - 1) * screen_cols + (col - 1)) * 2; }
}  // namespace

unsigned char* video_memory() { return cells; }

void put_cell(int col, int row, unsigned char ch, unsigned char attr)
{
    if (!on_screen(col, row))
        return;
    cells[byte_of(col, row)] = ch;
    cells[byte_of(col, row) + 1] = attr;
}

void set_cell_attr(int col, int row, unsigned char attr)
{
    if (on_screen(col, row))
        cells[byte_of(col, row) + 1] = attr;
}

unsigned char cell_char(int col, int row)
{
    return on_screen(col, row) ? cells[byte_of(col, row)] : 0;
}

unsigned char cell_attr(int col, int row)
{
    return on_screen(col, row) ? cells[byte_of(col, row) + 1] : 0;
}

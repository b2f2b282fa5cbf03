/*
 * Paints the bottom row straight into video memory, so the cursor, text window and current colours
 * stay as they are. There is a single saved copy of the row: a second store_status before
 * replace_status overwrites the first.
 */
#include "pop/status.h"

#include "platform/console.h"
#include "platform/video.h"

uint16_t stored[200];

namespace {
constexpr int status_row = 25;

int digit_value(char ch) { return ch >= '0' && ch <= '9' ? ch - '0' : -1; }

// Only the offset is checked, not the column, so a run past the right edge goes on in the next
// row.
void paint(int x, int y, int num, unsigned char attr)
{
    for (int i = 0; i < num; ++i) {
        int offset = y * screen_cols + x + i;
        if (offset >= 0 && offset < screen_cells)
            video_memory()[offset * 2 + 1] = attr;
    }
}
}  // namespace

// "@" d "@" is a one-digit switch; otherwise the two characters after "@" are the digits and the
// one after them closes the switch, whatever it is. A text never ends inside a switch, but one
// that does stops at its NUL.
colour_switch read_colour_switch(const char* text)
{
    if (text[1] == '\0')
        return {0, 1};
    // "@4@" gives colour 4, length 3; "@15@" gives 1 * 10 + 5 = 15, length 4.
    int length = text[2] == '@' ? 3 : 4;
    int colour = 0;
    for (int i = 1; i < length - 1; ++i) {
        if (text[i] == '\0')
            return {colour, i};
        int digit = digit_value(text[i]);
        if (digit < 0)
            break;
        colour = colour * 10 + digit;
    }
    // The closing character may be missing too: "@12" gives length 3, which leaves the caller on
    // the NUL.
    for (int i = 1; i < length; ++i)
        if (text[i] == '\0')
            return {colour, i};
    return {colour, length};
}

// Text starts with equal foreground and background, hence invisible. As the rest of the row is
// blanked, messages sharing it must be written from left to right.
void status(int start, int bg, const char* mess)
{
    auto attr = static_cast<unsigned char>(bg * 16 + bg);
    int col = start;
    while (*mess != '\0') {
        if (*mess == '@') {
            colour_switch change = read_colour_switch(mess);
            attr = static_cast<unsigned char>(bg * 16 + change.colour);
            mess += change.length;
            continue;
        }
        if (col <= screen_cols)
            put_cell(col, status_row, static_cast<unsigned char>(*mess), attr);
        ++col;
        ++mess;
    }
    auto blank = static_cast<unsigned char>(bg * 16 + bg);
    for (; col <= screen_cols; ++col)
        put_cell(col, status_row, ' ', blank);
}

void store_status()
{
    // Character 0x41 with attribute 0x74 is kept as 0x7441.
    for (int col = 1; col <= screen_cols; ++col)
        stored[col - 1] =
            static_cast<uint16_t>(cell_char(col, status_row) | cell_attr(col, status_row) << 8);
}

void replace_status()
{
    for (int col = 1; col <= screen_cols; ++col)
        put_cell(col, status_row, static_cast<unsigned char>(stored[col - 1] & 0xFF),
                 static_cast<unsigned char>(stored[col - 1] >> 8));
}

void hide() { gotoxy(1, 1); }

void highlight(int x, int y, int num) { paint(x, y, num, 0x74); }
void unhighlight(int x, int y, int num) { paint(x, y, num, 0x7F); }

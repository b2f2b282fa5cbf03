/*
 * Keeps a text window, a cursor and an attribute over the video memory, and asks the current
 * backend for keys. Output calls change only cells and the cursor; the terminal sees them when
 * get_key, wait_for_key, show_screen or show_last_screen passes the video memory on. The shared
 * state holds the cursor relative to the window, and it is turned into screen coordinates when a
 * cell is written or the cursor shown.
 */
#include "platform/console.h"

#include <cstdio>
#include <cstring>

#include "platform/backend.h"
#include "platform/files.h"
#include "platform/video.h"

namespace {
text_info state{1, 1, screen_cols, screen_rows, 7, 1, 1};
// -1 means no half is owed; 0 is a possible scan code, so the tests ask for >= 0.
int pending_scan = -1;  // second half of an extended key

int window_width() { return state.winright - state.winleft + 1; }
int window_height() { return state.winbottom - state.wintop + 1; }

void scroll_window_up()
{
    // Runs downwards so that each row is read before it is overwritten; upwards, the bottom row
    // would be copied into all of them.
    for (int row = state.wintop; row < state.winbottom; ++row)
        for (int col = state.winleft; col <= state.winright; ++col)
            put_cell(col, row, cell_char(col, row + 1), cell_attr(col, row + 1));
    for (int col = state.winleft; col <= state.winright; ++col)
        put_cell(col, state.winbottom, ' ', static_cast<unsigned char>(state.attribute));
}

void next_row()
{
    if (state.cury < window_height())
        ++state.cury;
    else
        scroll_window_up();
}

void present_screen()
{
    // Both parts are 1-based, hence the -1: column 3 of a window that starts at screen column 10
    // is screen column 12.
    current_backend().present(video_memory(), state.winleft + state.curx - 1,
                              state.wintop + state.cury - 1);
}

int clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

// One cell at the cursor, which then moves on, wrapping and scrolling inside the text window.
void put_glyph(int ch)
{
    put_cell(state.winleft + state.curx - 1, state.wintop + state.cury - 1,
             static_cast<unsigned char>(ch), static_cast<unsigned char>(state.attribute));
    // Wraps as soon as the last column is filled, not at the next character: in a window 11 wide,
    // curx becomes 12 and goes back to 1. Filling the bottom right cell therefore scrolls at once.
    if (++state.curx > window_width()) {
        state.curx = 1;
        next_row();
    }
}
}  // namespace

text_info get_text_info() { return state; }

void set_text_window(int left, int top, int right, int bottom)
{
    left = clamp(left, 1, screen_cols);
    // Needs left already clamped: left 10 with right 5 gives right 10, so the window keeps at
    // least one column.
    right = clamp(right, left, screen_cols);
    top = clamp(top, 1, screen_rows);
    bottom = clamp(bottom, top, screen_rows);
    state.winleft = left;
    state.winright = right;
    state.wintop = top;
    state.winbottom = bottom;
    state.curx = 1;
    state.cury = 1;
}

void set_attr(int attr) { state.attribute = attr & 0xFF; }
void set_text_color(int color) { state.attribute = (state.attribute & 0x70) | (color & 0x8F); }
void set_text_background(int color)
{
    // Attribute 0x1E with color 4 keeps 0x0E and gains 0x40, giving 0x4E.
    state.attribute = (state.attribute & 0x8F) | ((color & 0x07) << 4);
}
int current_attr() { return state.attribute; }

void gotoxy(int x, int y)
{
    if (x < 1 || y < 1 || x > window_width() || y > window_height())
        return;
    state.curx = x;
    state.cury = y;
}

int wherex() { return state.curx; }
int wherey() { return state.cury; }

void clrscr()
{
    for (int row = state.wintop; row <= state.winbottom; ++row)
        for (int col = state.winleft; col <= state.winright; ++col)
            put_cell(col, row, ' ', static_cast<unsigned char>(state.attribute));
    state.curx = 1;
    state.cury = 1;
}

void putch(int ch)
{
    switch (ch) {
    case '\n': next_row(); return;
    case '\r': state.curx = 1; return;
    case '\a': current_backend().beep(); return;
    case '\b':
        if (state.curx > 1)
            --state.curx;
        return;
    default: put_glyph(ch); return;
    }
}

void cputs(const char* text)
{
    for (; *text != '\0'; ++text)
        putch(static_cast<unsigned char>(*text));
}

void put_glyphs(const char* text)
{
    for (; *text != '\0'; ++text)
        put_glyph(static_cast<unsigned char>(*text));
}

int cprintf(const char* format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    // The buffer takes 511 characters and the final zero, but length counts the full text: 600
    // formatted characters show 511 and return 600.
    int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    cputs(buffer);
    return length;
}

void save_rect(int left, int top, int right, int bottom, void* dest)
{
    // Each cell takes two bytes, so dest must hold width * height * 2: 10 columns by 3 rows need
    // 60.
    auto* out = static_cast<unsigned char*>(dest);
    for (int row = top; row <= bottom; ++row)
        for (int col = left; col <= right; ++col) {
            *out++ = cell_char(col, row);
            *out++ = cell_attr(col, row);
        }
}

void restore_rect(int left, int top, int right, int bottom, const void* src)
{
    const auto* in = static_cast<const unsigned char*>(src);
    for (int row = top; row <= bottom; ++row)
        for (int col = left; col <= right; ++col, in += 2)
            put_cell(col, row, in[0], in[1]);
}

void show_screen()
{
    if (backend_chosen())
        present_screen();
}

int get_key()
{
    // The second half is served without showing the screen or asking the backend, and is cleared
    // so that it is served once.
    if (pending_scan >= 0) {
        int scan = pending_scan;
        pending_scan = -1;
        return scan;
    }
    present_screen();
    // What a file change left for later, now that the screen is shown; a key typed meanwhile is
    // served first. A fault window it opened and closed is gone from the terminal again. Input
    // that made no key (the rest of an unknown sequence) or the end of a step's slow part sends
    // the wait back to the work left, which would otherwise wait for the next key.
    key_event key{};
    for (;;) {
        if (dos_screen_drawn([] { return current_backend().key_waiting(); }))
            present_screen();
        if (!dos_drawn_work_left()) {
            key = current_backend().read_key();
            break;
        }
        if (std::optional<key_event> typed = current_backend().read_key_or_wake()) {
            key = *typed;
            break;
        }
    }
    if (key.code == 0)
        pending_scan = key.scan;
    return key.code;
}

int read_scan(int& key)
{
    key = get_key();
    // The second call returns at once with the stored scan code. If a half key were already owed
    // on entry, its scan code would be taken for a first code.
    return key == 0 ? get_key() : 0;
}

bool key_waiting() { return pending_scan >= 0 || current_backend().key_waiting(); }

bool wait_for_key(int ms)
{
    if (pending_scan >= 0)
        return true;
    present_screen();
    return current_backend().wait_for_key(ms);
}

void show_last_screen()
{
    current_backend().present_last(video_memory(), state.winleft + state.curx - 1,
                                   state.wintop + state.cury - 1);
}

void reset_console()
{
    // The cells in video memory stay as they are.
    state = text_info{1, 1, screen_cols, screen_rows, 7, 1, 1};
    pending_scan = -1;
}

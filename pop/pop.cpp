/*
 * Opens windows one on top of another and closes them in reverse, putting back the cells, text
 * window, cursor and attribute from before. Opening checks the size, stores the console state and
 * the covered cells in windows[pop_num], raises pop_num, then draws; closing lowers pop_num and
 * plays that entry back. Since an entry holds only what lay beneath it at opening, the order must
 * stay last in, first out. Positions are absolute screen cells: left and top name the first text
 * cell, and the frame and shadow lie outside it.
 */
#include "pop/pop.h"

#include <cstring>
#include <initializer_list>

#include "platform/console.h"
#include "platform/termination.h"
#include "platform/video.h"

pop_info windows[POP_LEVELS + 1];
// Also the index of the next free entry; it reaches POP_LEVELS + 1 when a fault window stands on a
// full stack.
int pop_num = 0;

namespace {
constexpr unsigned char shadow_attr = 0x08;

#if POP_LEVELS == 1
constexpr const char* limit_message = "ONLY ALLOWED 1 WINDOW LEVELS WITH THE SHORT VERSION OF POP";
#else
constexpr const char* limit_message = "ALREADY HAVE 4 WINDOW LEVELS!!!";
#endif

[[noreturn]] void too_many_levels()
{
    set_attr(15);
    cputs(limit_message);
    // Video memory alone never reaches the terminal once the program ends: say it there too.
    print_closing_message(limit_message);
    print_closing_message("\n");
    end_program(1);
}

// The saved rectangle is (wide + 9) x (high + 4) cells; one that does not fit `image` would be
// written past it, over the console state and the next level. A caller's mistake, stopped here
// before anything is overwritten.
bool fits_save_buffer(int wide, int high)
{
    // The limit is 3680 / 2 = 1840 cells: 60 x 18 needs 69 x 22 = 1518 and fits, 72 x 20 needs 81
    // x 24 = 1944 and is refused.
    return wide >= 1 && high >= 1 &&
           (wide + 9) * (high + 4) * 2 <= static_cast<int>(sizeof(pop_info::image));
}

[[noreturn]] void window_too_large()
{
    const char* message = "WINDOW TOO LARGE FOR POP!!!";
    set_attr(15);
    cputs(message);
    print_closing_message(message);
    print_closing_message("\n");
    end_program(1);
}

void remember_console(pop_info& level, int left, int top, int wide, int high)
{
    text_info now = get_text_info();
    level.winl = static_cast<int16_t>(now.winleft);
    level.winr = static_cast<int16_t>(now.winright);
    level.wint = static_cast<int16_t>(now.wintop);
    level.winb = static_cast<int16_t>(now.winbottom);
    level.att = static_cast<int16_t>(now.attribute);
    level.x = static_cast<int16_t>(left);
    level.y = static_cast<int16_t>(top);
    level.wide = static_cast<int16_t>(wide);
    level.high = static_cast<int16_t>(high);
    level.curx = static_cast<int16_t>(now.curx);
    level.cury = static_cast<int16_t>(now.cury);
}

// Saving and restoring both take their rectangle from here, so they always agree. Left 10, top 4,
// wide 60, high 18 gives columns 7 to 75 and rows 3 to 24, one column and one row past the shadow.
// A larger frame or shadow needs this and fits_save_buffer changed together.
void saved_rect(const pop_info& level, int& left, int& top, int& right, int& bottom)
{
    left = level.x - 3;
    top = level.y - 1;
    right = level.x + level.wide + 5;
    bottom = level.y + level.high + 2;
}

// Style 1 goes through console output, as it always did: each row fills the whole text window,
// so the cursor wraps onto the next row by itself.
void draw_single_frame(int wide, int high)
{
    cputs(" \xDA");
    for (int i = 0; i < wide + 2; ++i)
        cputs("\xC4");
    cputs("\xBF \n\r");
    for (int r = 1; r <= high; ++r) {
        // Placed explicitly: the top row has already wrapped when its line feed moves the cursor
        // down once more.
        gotoxy(1, r + 1);
        cputs(" \xB3 ");
        gotoxy(wide + 4, r + 1);
        cputs(" \xB3 ");
    }
    cputs(" \xC0");
    for (int i = 0; i < wide + 2; ++i)
        cputs("\xC4");
    cputs("\xD9 ");
}

void draw_double_frame(int left, int top, int wide, int high, unsigned char attr)
{
    // For left 10 and wide 60 the outer blanks fall on columns 7 and 72, the corners on 8 and 71,
    // and the text on 10 to 69.
    int outer_left = left - 3, outer_right = left + wide + 2;
    int top_row = top - 1, bottom_row = top + high;
    for (int row : {top_row, bottom_row}) {
        put_cell(outer_left, row, ' ', attr);
        put_cell(outer_right, row, ' ', attr);
        for (int col = left - 1; col <= left + wide; ++col)
            put_cell(col, row, 0xCD, attr);
    }
    put_cell(left - 2, top_row, 0xC9, attr);
    put_cell(left + wide + 1, top_row, 0xBB, attr);
    put_cell(left - 2, bottom_row, 0xC8, attr);
    put_cell(left + wide + 1, bottom_row, 0xBC, attr);
    for (int row = top; row < top + high; ++row) {
        const unsigned char left_side[3] = {' ', 0xBA, ' '};
        for (int i = 0; i < 3; ++i) {
            put_cell(outer_left + i, row, left_side[i], attr);
            put_cell(left + wide + i, row, left_side[2 - i], attr);
        }
    }
}

// Only attributes change, so the covered characters stay visible in the shadow.
void draw_shadow(int left, int top, int wide, int high)
{
    for (int row = top; row <= top + high; ++row)
        for (int col = left + wide + 3; col <= left + wide + 4; ++col)
            set_cell_attr(col, row, shadow_attr);
    for (int col = left - 1; col <= left + wide + 4; ++col)
        set_cell_attr(col, top + high + 1, shadow_attr);
}
void open_level(int left, int top, int wide, int high, int back, int bord, int style)
{
    if (!fits_save_buffer(wide, high))
        window_too_large();
    pop_info& level = windows[pop_num];
    // Must come before the first set_text_window below, or the new window's state would be saved
    // as the old one.
    remember_console(level, left, top, wide, high);
    int rl, rt, rr, rb;
    saved_rect(level, rl, rt, rr, rb);
    save_rect(rl, rt, rr, rb, level.image);
    ++pop_num;

    // One row taller than the frame, so that the wrap after the single frame's last cell does not
    // scroll it.
    set_text_window(left - 3, top - 1, left + wide + 2, top + high + 1);
    set_text_background(back);
    set_text_color(bord);
    if (style == 1)
        draw_single_frame(wide, high);
    else
        draw_double_frame(left, top, wide, high, static_cast<unsigned char>(back * 16 + bord));

    set_text_window(left, top, left + wide - 1, top + high - 1);
    clrscr();
    draw_shadow(left, top, wide, high);
}

}  // namespace

void pop_up(int left, int top, int wide, int high, int back, int bord, int style)
{
    if (pop_num >= POP_LEVELS)
        too_many_levels();
    open_level(left, top, wide, high, back, bord, style);
}

void pop_up_reserved(int left, int top, int wide, int high, int back, int bord, int style)
{
    // One level looser than pop_up: with 4 levels, pop_num 4 still passes and uses windows[4].
    if (pop_num > POP_LEVELS)
        too_many_levels();
    open_level(left, top, wide, high, back, bord, style);
}

// Closing with no level open does nothing.
void clear_pop()
{
    if (pop_num == 0)
        return;
    const pop_info& level = windows[--pop_num];
    int rl, rt, rr, rb;
    saved_rect(level, rl, rt, rr, rb);
    restore_rect(rl, rt, rr, rb, level.image);
    set_text_window(level.winl, level.wint, level.winr, level.winb);
    // After the text window is back, because the saved cursor is relative to it.
    gotoxy(level.curx, level.cury);
    set_attr(level.att);
}

void fillscr(int fore, int back, int ch)
{
    auto attr = static_cast<unsigned char>(back * 16 + fore);
    for (int row = 1; row <= screen_rows; ++row)
        for (int col = 1; col <= screen_cols; ++col)
            put_cell(col, row, static_cast<unsigned char>(ch), attr);
}

void reset_windows()
{
    std::memset(windows, 0, sizeof windows);
    pop_num = 0;
}

void close_windows_and_end(int status, const char* message)
{
    while (pop_num > 0)
        clear_pop();
    // clrscr clears only the current text window, so it is widened to the whole screen first.
    set_text_window(1, 1, 80, 25);
    set_attr(7);
    clrscr();
    if (message != nullptr)
        print_closing_message(message);
    end_program(status);
}

/*
 * Checks console output, attributes, keyboard reads and rectangle saving by reading the cells
 * back. Before each test the fixture resets the console, attaches a headless backend that supplies
 * scripted keys, and fills the 80 x 25 screen with dots. Tests then set a window and attribute,
 * write, and compare. Screen cells are addressed from 1 in absolute coordinates, while the cursor
 * position is relative to the window.
 */
#include "platform/console.h"

#include <gtest/gtest.h>

#include "platform/headless.h"
#include "platform/video.h"

namespace {
class console_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_console();
        set_backend(&keys);
        for (int row = 1; row <= 25; ++row)
            for (int col = 1; col <= 80; ++col)
                put_cell(col, row, '.', 0x07);
    }
    // Detaches the backend while `keys` still exists; the member is destroyed only after TearDown.
    void TearDown() override { set_backend(nullptr); }
    headless_backend keys;
};
}  // namespace

TEST_F(console_test, line_feed_keeps_the_column_and_return_goes_to_column_one)
{
    set_text_window(11, 5, 20, 8);
    set_attr(0x1E);
    // The line feed leaves the cursor in window column 3, so "cd" starts at screen column 10 + 3 =
    // 13.
    cputs("ab\ncd\rX");
    EXPECT_EQ(screen_text(11, 5, 2), "ab");
    EXPECT_EQ(screen_text(13, 6, 2), "cd");
    EXPECT_EQ(cell_char(11, 6), 'X');
    EXPECT_EQ(cell_attr(11, 6), 0x1E);
    EXPECT_EQ(wherex(), 2);
    EXPECT_EQ(wherey(), 2);
}

TEST_F(console_test, text_wraps_at_the_window_edge_and_scrolls_at_its_bottom)
{
    set_text_window(11, 5, 14, 6);  // 4 x 2
    set_attr(0x70);
    cputs("abcdefgh");  // fills both rows; the wrap after the last cell scrolls
    EXPECT_EQ(screen_text(11, 5, 4), "efgh");
    EXPECT_EQ(screen_text(11, 6, 4), "    ");
    EXPECT_EQ(cell_attr(11, 6), 0x70);
    EXPECT_EQ(screen_text(10, 5, 1), ".") << "nothing outside the window moves";
    EXPECT_EQ(screen_text(11, 7, 4), "....");
    EXPECT_EQ(wherey(), 2);
}

TEST_F(console_test, clrscr_blanks_only_the_window_with_the_current_attribute)
{
    set_text_window(3, 3, 5, 4);
    set_attr(0x47);
    // Moves off the home position, so the cursor checks below prove that clrscr returns it there.
    gotoxy(2, 2);
    clrscr();
    EXPECT_EQ(screen_text(3, 3, 3), "   ");
    EXPECT_EQ(cell_attr(5, 4), 0x47);
    EXPECT_EQ(screen_text(2, 3, 1), ".");
    EXPECT_EQ(screen_text(3, 5, 1), ".");
    EXPECT_EQ(wherex(), 1);
    EXPECT_EQ(wherey(), 1);
}

TEST_F(console_test, colour_changes_keep_the_other_half_of_the_attribute)
{
    set_attr(0x8F);
    // Only bits 4 to 6 change: 0x8F keeps blink 0x80 and foreground 0x0F, and gains 0x40.
    set_text_background(4);
    EXPECT_EQ(current_attr(), 0xCF);
    set_text_color(2);
    EXPECT_EQ(current_attr(), 0x42) << "a colour without the blink bit clears it";
}

TEST_F(console_test, extended_key_comes_as_zero_then_scan_code)
{
    keys.ext(59).key('a');
    EXPECT_EQ(get_key(), 0);
    EXPECT_TRUE(key_waiting());
    EXPECT_EQ(get_key(), 59);
    EXPECT_EQ(get_key(), 'a');
    EXPECT_FALSE(key_waiting());
}

TEST_F(console_test, saved_rectangle_comes_back_exactly)
{
    // Two bytes, character and attribute, for each of 3 x 2 cells.
    unsigned char image[2 * 6];
    put_cell(2, 2, 'Q', 0x9C);
    save_rect(1, 2, 3, 3, image);
    for (int row = 1; row <= 25; ++row)
        for (int col = 1; col <= 80; ++col)
            put_cell(col, row, ' ', 0);
    restore_rect(1, 2, 3, 3, image);
    EXPECT_EQ(cell_char(2, 2), 'Q');
    EXPECT_EQ(cell_attr(2, 2), 0x9C);
    EXPECT_EQ(cell_char(3, 3), '.');
    EXPECT_EQ(cell_char(4, 3), ' ');
}

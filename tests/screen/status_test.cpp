// The status line: colour switches, the saved copy, cursor parking, setup's highlights.
#include "pop/status.h"

#include "screen_fixture.h"

namespace {
using status_test = screen_test;

TEST_F(status_test, colour_switches_colour_what_follows_and_are_consumed)
{
    // Attributes are built as background * 16 + foreground, so red on grey is 7 * 16 + 4 = 0x74. A
    // switch is an @, a colour number and one closing character, and none of these take up a
    // column. Text before the first switch gets the background as its foreground, which is why the
    // leading blank of the last row expects 7.
    struct row {
        const char* mess;
        int bg;
        const char* shown;    // columns 1 on
        std::vector<int> fg;  // foreground of each shown character
    };
    const row rows[] = {
        {"plain", 7, "plain", {7, 7, 7, 7, 7}},  // invisible: fg = bg
        {"@4@Esc", 7, "Esc", {4, 4, 4}},
        {"@15@F1", 1, "F1", {15, 15}},
        {"@15XHelp", 7, "Help", {15, 15, 15, 15}},  // any closing character
        {" @4@Esc@1@ Exit", 7, " Esc Exit", {7, 4, 4, 4, 1, 1, 1, 1, 1}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.mess);
        status(1, r.bg, r.mess);
        const int n = static_cast<int>(std::string(r.shown).size());
        EXPECT_EQ(text_at(1, 25, n), r.shown);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(attr_at(1 + i, 25), r.bg * 16 + r.fg[i]) << "column " << 1 + i;
        // The rest of the row must be blanks with foreground equal to background. The ASSERT
        // leaves the whole test at the first wrong column.
        for (int col = n + 1; col <= 80; ++col)
            ASSERT_TRUE(cell_char(col, 25) == ' ' && attr_at(col, 25) == r.bg * 16 + r.bg) << col;
    }
}

TEST_F(status_test, a_later_start_keeps_the_columns_before_it)
{
    status(1, 7, "@4@ Esc@1@ Exit                                                   long text");
    const std::string left = text_at(1, 25, 72);
    // The second call starts at column 73, so columns 1 to 72 must survive, and its seven
    // characters plus one blank fill 73 to 80.
    status(73, 7, "@4@F1 @1@Help");
    EXPECT_EQ(text_at(1, 25, 72), left);
    EXPECT_EQ(text_at(73, 25, 8), "F1 Help ");
}

TEST_F(status_test, the_saved_copy_is_the_last_one_stored)
{
    status(1, 7, "@4@first");
    store_status();
    status(1, 7, "@4@second");
    // Row 25 begins after 24 rows of 80 two-byte cells, at byte 3840, so the comparison covers
    // colours as well as characters.
    const std::string second = all_cells().substr(24 * 160);
    store_status();
    status(1, 3, "@0@third");
    replace_status();
    EXPECT_EQ(all_cells().substr(24 * 160), second);
}

TEST_F(status_test, hide_parks_on_the_window_start_and_highlights_keep_characters)
{
    pop_up(10, 4, 20, 5, 1, 15, 2);
    // The cursor is moved off the window's start first, so finding it at 10, 4 shows that hide
    // moved it.
    gotoxy(5, 3);
    hide();
    keys.then([&] {
        EXPECT_EQ(keys.cursor_col, 10);
        EXPECT_EQ(keys.cursor_row, 4);
    });
    play_waiting([] { get_key(); });

    for (int col = 1; col <= 80; ++col)
        put_cell(col, 8, static_cast<unsigned char>('a' + col % 26), 0x70);
    const std::string row8 = text_at(1, 8, 80);
    const struct {
        void (*paint)(int, int, int);
        int attr;
    } painters[] = {{highlight, 0x74}, {unhighlight, 0x7F}};
    for (const auto& p : painters) {
        // Column and row count from 0 here: 10, 7, 23 paints columns 11 to 33 of row 8. The second
        // painter works on cells the first has already coloured.
        p.paint(10, 7, 23);
        EXPECT_EQ(text_at(1, 8, 80), row8);
        EXPECT_EQ(attr_at(10, 8), 0x70) << "column 10 is left alone";
        for (int col = 11; col <= 33; ++col)
            EXPECT_EQ(attr_at(col, 8), p.attr) << col;
        EXPECT_EQ(attr_at(34, 8), 0x70) << "column 34 is left alone";
    }
}
}  // namespace

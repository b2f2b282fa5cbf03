// The Y/N window of every deletion: where it stands, what it says, which keys mean yes, and that
// it stays open for its caller.
#include "quillmar/store/check_delete.h"

#include <string>

#include <gtest/gtest.h>

#include "pop/pop.h"
#include "tests/screen/screen_fixture.h"

namespace {
class check_delete_test : public screen_test {};

TEST_F(check_delete_test, asks_in_a_red_window_with_the_cursor_after_the_question)
{
    fillscr(7, 1, 177);
    keys.then([&] {
            EXPECT_EQ(text_at(33, 12, 13), "Delete Record");
            EXPECT_EQ(text_at(33, 13, 13), "   (Y/N) ?   ");
            EXPECT_EQ(attr_at(33, 12), 0x4F);
            EXPECT_EQ(attr_at(36, 13), 0x4F);
            EXPECT_EQ(attr_at(43, 13), 0x44) << "the cell under the cursor is red on red";
            EXPECT_EQ(keys.cursor_col, 43);
            EXPECT_EQ(keys.cursor_row, 13);
            // single light red frame around 13 x 2 cells from column 33, row 12
            EXPECT_EQ(static_cast<unsigned char>(text_at(31, 11, 1)[0]), 0xDA);
            EXPECT_EQ(static_cast<unsigned char>(text_at(47, 14, 1)[0]), 0xD9);
            EXPECT_EQ(attr_at(31, 11), 0x4C);
        })
        .key('n');
    play([] { check_delete(); });
}

TEST_F(check_delete_test, only_y_in_either_case_is_a_yes)
{
    struct row {
        const char* what;
        int code;  // 0: an extended key with scan code `scan`
        int scan;
        int answer;
    };
    const row rows[] = {
        {"y", 'y', 0, 1}, {"Y", 'Y', 0, 1},    {"N", 'N', 0, 0},
        {"n", 'n', 0, 0}, {"Enter", 13, 0, 0}, {"Esc", 27, 0, 0},
        {"F1", 0, 59, 0}, {"Alt-Y", 0, 21, 0}, {"an extended key whose scan code is Y", 0, 'Y', 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        fillscr(7, 1, 177);
        std::string before = all_cells();
        keys = headless_backend{};
        if (r.code == 0)
            keys.ext(r.scan);
        else
            keys.key(r.code);
        int answer = -1;
        play([&] { answer = check_delete(); });
        EXPECT_EQ(answer, r.answer);
        EXPECT_FALSE(keys.keys_left()) << "an extended key is read whole";
        EXPECT_EQ(pop_num, 1) << "the window stays open for the caller";
        clear_pop();
        EXPECT_EQ(all_cells(), before);
    }
}
}  // namespace

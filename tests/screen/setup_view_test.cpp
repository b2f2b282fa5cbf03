// setup's three view pages: what each shows, and the keys that turn or close them.
#include <string>

#include "platform/keys.h"
#include "setup/view.h"
#include "setup_fixture.h"

namespace {
// Opens view_current on working copies set by the test and reads its three pages off the screen:
// user information, program options, printer. A key turns to the next page and the last one closes
// the view, while {Esc} closes it from the first two pages as well. The view returns to its caller
// and does not end the program, so play() gives -1. Values are set before play(), and the checks
// for a page are queued after the key that turns to it.
class view_test : public setup_test {};

TEST_F(view_test, three_pages_show_every_setting)
{
    set_text(user_name, "Jo Writer", 50);
    set_text(user_city, std::string(40, 'c'), 40);
    set_text(user_state, "NY", 2);
    set_text(user_zip, "10001", 10);
    // Longer than its place on page 2: of these 38 characters the page shows the first 33, up to
    // "directory\", and the next cell is blank.
    set_text(prog_dir, "c:\\a\\very\\long\\program\\directory\\name\\", 57);
    set_text(family, "work", 8);
    set_text(default_area_code, "212", 3);
    lines_per_page = 72;
    left_margin = 20;
    at_next_key([&] {
        EXPECT_EQ(pop_num, 1);
        EXPECT_EQ(text_at(11, 5, 38), "VIEW CURRENT SETUP -- User Information");
        EXPECT_EQ(cell_char(10, 6), 0xC4);
        EXPECT_EQ(text_at(10, 11, 19), "         User Name:");
        EXPECT_EQ(attr_at(18, 11), 0x7F);
        EXPECT_EQ(text_at(30, 11, 10), "Jo Writer ");
        EXPECT_EQ(attr_at(30, 11), 0x78);
        // A full city takes columns 30 to 69 without a blank at the end, so it shows that the
        // whole 40 characters fit.
        EXPECT_EQ(text_at(30, 13, 40), std::string(40, 'c'));
        EXPECT_EQ(text_at(30, 14, 3), "NY ");
        EXPECT_EQ(text_at(10, 15, 25), "               Zip: 10001");
        EXPECT_EQ(text_at(10, 18, 43), "               Press a key for next page...");
        EXPECT_EQ(attr_at(30, 18), 0x70);
        EXPECT_EQ(text_at(1, 25, 10), " Esc Menu ");
    });
    type("x");
    at_next_key([&] {
        EXPECT_EQ(text_at(11, 5, 37), "VIEW CURRENT SETUP -- Program Options");
        EXPECT_EQ(text_at(10, 11, 19), std::string(19, ' ')) << "page 1 is cleared";
        EXPECT_EQ(text_at(10, 8, 25), "       Working Directory:");
        EXPECT_EQ(text_at(36, 8, 34), "c:\\a\\very\\long\\program\\directory\\ ");
        EXPECT_EQ(text_at(36, 9, 17), "c:\\quillmar\\data\\");
        EXPECT_EQ(text_at(36, 10, 8), "work    ");
        EXPECT_EQ(text_at(10, 15, 29), "       Default Area Code: 212");
    });
    // An extended key turns one page, as x does; if its two parts were read as two keys, the
    // printer page would be passed over.
    type("{F2}");
    at_next_key([&] {
        EXPECT_EQ(text_at(11, 5, 29), "VIEW CURRENT SETUP -- Printer");
        EXPECT_EQ(text_at(10, 8, 33), "               Lines-per-page: 72");
        EXPECT_EQ(text_at(41, 9, 3), "20 ");
        EXPECT_EQ(text_at(41, 12, 1), "6");
        EXPECT_EQ(text_at(10, 18, 45), "             Press a key to return to menu...");
    });
    EXPECT_EQ(play("{Esc}", view_current), -1);
    EXPECT_EQ(pop_num, 0);
    // The caller has to write its own legend again after the view.
    EXPECT_EQ(text_at(1, 25, 10), " Esc Menu ") << "the view leaves its legend";
}

TEST_F(view_test, esc_on_the_first_two_pages_goes_back_at_once)
{
    // Leaving from page 1, from page 2, and by turning through to the end. play() fails the row if
    // the view closes with keys left or asks for one more.
    for (const char* script : {"{Esc}", "x{Esc}", "xxx"}) {
        SCOPED_TRACE(script);
        next_case();
        EXPECT_EQ(play(script, view_current), -1);
        EXPECT_EQ(pop_num, 0);
    }
}

TEST_F(view_test, flags_read_yes_for_1_on_page_2_and_for_anything_but_0_on_page_3)
{
    struct row {
        int value;
        const char* options;
        const char* printer;
    };
    // Page 2 tests for equality with 1 and page 3 for anything but 0, so 2 and 255 read "NO" on
    // one and "YES" on the other. A shared test for both pages would change one of them.
    const row rows[] = {{0, "NO", "NO"}, {1, "YES", "YES"}, {2, "NO", "YES"}, {255, "NO", "YES"}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.value);
        next_case();
        confirm = global_phone_override = password_on = r.value;
        hard_page_break = eject_page_when_done = split_records_over_pages = r.value;
        envelope_capability = r.value;
        type("x");
        at_next_key([&] {
            // padded() makes "NO" three characters, so the third cell must be blank; a leftover S
            // from "YES" would show here.
            for (int row_on_screen : {12, 13, 14})
                EXPECT_EQ(text_at(36, row_on_screen, 3), padded(r.options, 3)) << row_on_screen;
        });
        type("x");
        at_next_key([&] {
            for (int row_on_screen : {13, 14, 15, 16})
                EXPECT_EQ(text_at(41, row_on_screen, 3), padded(r.printer, 3)) << row_on_screen;
        });
        play("x", view_current);
    }
}

// The pages write "NO" in two cells: the third keeps the page's own colours, as nothing covers a
// "YES" there.
TEST_F(view_test, a_no_on_the_pages_fills_two_cells)
{
    // Three of these flags are 1 in the shipped settings and would show "YES", which covers the
    // third cell.
    confirm = global_phone_override = password_on = 0;
    hard_page_break = eject_page_when_done = split_records_over_pages = envelope_capability = 0;
    type("x");
    at_next_key([&] {
        // The values start at column 36, so "NO" fills 36 and 37 in 0x78, and 38 is the cell that
        // keeps 0x70. On the printer page the start is 41 and the cells are 42 and 43.
        for (int row_on_screen : {12, 13, 14}) {
            EXPECT_EQ(attr_at(37, row_on_screen), 0x78) << row_on_screen;
            EXPECT_EQ(attr_at(38, row_on_screen), 0x70) << row_on_screen;
        }
    });
    type("x");
    at_next_key([&] {
        for (int row_on_screen : {13, 14, 15, 16}) {
            EXPECT_EQ(attr_at(42, row_on_screen), 0x78) << row_on_screen;
            EXPECT_EQ(attr_at(43, row_on_screen), 0x70) << row_on_screen;
        }
    });
    EXPECT_EQ(play("x", view_current), -1);
}
}  // namespace

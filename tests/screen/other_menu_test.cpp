// The other-options menu on scripted keys: its window and legend, the keys that beep, help page
// 33 and the legend again after every choice; the introduction's keys, each page drawn over the
// one before, the notice for a page without its marker, and the screen given back exactly; the
// information screen.
#include "quillmar/families/other_menu.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/console.h"
#include "pop/pop.h"
#include "pop/status.h"
#include "quillmar/help.h"
#include "quillmar/help_table.h"
#include "quillmar/state.h"
#include "tests/screen/family_fixture.h"
#include "tests/screen/field_fixture.h"

namespace {
// Plays scripted keys into the other-options menu and checks screen, cursor, beeps and help page
// between them. Checks are queued among the keys and run only once play() starts the menu, so
// their place in the queue decides what they see. remember_menu() must be queued before a choice's
// keys and expect_menu_again() after them; together they show that the choice gave back both the
// cells and the console state, meaning window, colour and cursor. Each script ends with an Esc
// that closes the menu itself.
bool same_console(const text_info& a, const text_info& b)
{
    return a.winleft == b.winleft && a.wintop == b.wintop && a.winright == b.winright &&
           a.winbottom == b.winbottom && a.attribute == b.attribute && a.curx == b.curx &&
           a.cury == b.cury;
}

class other_menu_test : public family_test {
protected:
    void SetUp() override
    {
        family_test::SetUp();
        // On a filled screen with a legend of the caller's, cells that are not given back show up;
        // on a blank one they could pass unnoticed.
        fillscr(7, 1, 177);
        status(1, 7, "@4@ caller's legend");
    }
    void fresh_keys()
    {
        // A row that failed halfway may leave windows open, and the next row counts them from
        // zero.
        while (pop_num > 0)
            clear_pop();
        // A new backend also drops leftover keys and starts the beep count again.
        keys = headless_backend{};
    }
    static void run_menu() { other_menu(); }

    // The screen and console while the menu waits, and a check that they are so again.
    void remember_menu()
    {
        keys.then([&] {
            menu_cells = all_cells();
            menu_console = get_text_info();
        });
    }
    void expect_menu_again(const char* after)
    {
        // The check runs long after this method has returned, so the parameter is captured by
        // value; the text it points to must last until play().
        keys.then([&, after] {
            EXPECT_EQ(all_cells(), menu_cells) << after;
            EXPECT_TRUE(same_console(get_text_info(), menu_console)) << after;
        });
    }

    // Filled by the queued snapshot and overwritten by the next one, so a comparison is with the
    // latest remember_menu().
    std::string menu_cells;
    text_info menu_console{};
};

TEST_F(other_menu_test, the_menu_window_waits_with_its_legend)
{
    // Two bytes per cell, character and colour, for the top 24 rows. Row 25 is left out because it
    // holds the legend.
    const std::string rows_before = all_cells().substr(0, 80 * 24 * 2);
    keys.then([&] {
            EXPECT_EQ(text_at(25, 9, 22), "         OTHER OPTIONS");
            EXPECT_EQ(attr_at(26, 9), 0x70);
            EXPECT_EQ(text_at(25, 10, 30), std::string(30, '\xC4'));
            EXPECT_EQ(attr_at(25, 10), 0x7E);
            EXPECT_EQ(text_at(25, 12, 25), "     1 - Change Data File");
            EXPECT_EQ(text_at(25, 13, 25), "     2 - Delete Data File");
            EXPECT_EQ(text_at(25, 14, 21), "     3 - Introduction");
            EXPECT_EQ(text_at(25, 15, 23), "     4 - Contact Author");
            EXPECT_EQ(attr_at(30, 12), 0x7F);
            EXPECT_EQ(text_at(1, 25, 14), " Esc Main Menu");
            // Column 2 is the E of Esc and column 6 the M of Main Menu, so the key name and its
            // meaning have different colours.
            EXPECT_EQ(attr_at(2, 25), 0x74);
            EXPECT_EQ(attr_at(6, 25), 0x71);
            EXPECT_EQ(text_at(73, 25, 7), "F1 Help");
            // The cursor rests on the first text cell of the window.
            EXPECT_EQ(keys.cursor_col, 25);
            EXPECT_EQ(keys.cursor_row, 9);
            EXPECT_EQ(help_scr, 33);
        })
        .key(27);
    play(run_menu);
    EXPECT_TRUE(returned);
    EXPECT_EQ(pop_num, 0);
    EXPECT_EQ(all_cells().substr(0, 80 * 24 * 2), rows_before);
}

TEST_F(other_menu_test, keys_without_a_choice_beep_and_leave_the_menu_open)
{
    struct row {
        const char* what;
        const char* keys;
        int beeps;
    };
    // An ordinary character that is no choice beeps once, so 56789 gives five; an extended key is
    // passed over in silence.
    const row rows[] = {
        {"5 to 9", "56789", 5},
        {"0", "0", 1},
        {"letters", "aZ", 2},
        {"Enter and Space", "{Enter} ", 2},
        {"extended keys", "{F2}{Up}", 0},
        {"Alt-1", "{Alt1}", 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        fresh_keys();
        type_keys(keys, r.keys);
        keys.then([&] {
                // One open window is the menu alone, so the keys opened nothing.
                EXPECT_EQ(pop_num, 1);
                EXPECT_EQ(text_at(25, 9, 22), "         OTHER OPTIONS");
            })
            .key(27);
        play(run_menu);
        EXPECT_EQ(keys.beeps, r.beeps);
    }
}

TEST_F(other_menu_test, every_choice_comes_back_to_help_page_33_and_the_menu_legend)
{
    struct row {
        const char* what;
        const char* keys;
    };
    // Each script also leaves the screen it opens. In the second, F1 opens help over the select
    // screen, the first Esc closes the help and the second the select screen.
    const row rows[] = {
        {"a name typed and given up", "1pro{Esc}"},
        {"the select screen's help", "1{F1}{Esc}{Esc}"},
        {"the delete screen", "2{Esc}"},
        {"the introduction", "3{Esc}"},
        {"the information screen", "4x"},
        {"the menu's own help", "{F1}{Esc}"},
    };
    given_families({"contacts"});
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        fresh_keys();
        remember_menu();
        type_keys(keys, r.keys);
        expect_menu_again(r.what);
        keys.then([&] {
                EXPECT_EQ(help_scr, 33);
                // 14 characters, 58 blanks and 8 more fill the 80 columns, which rules out remains
                // of another screen's legend.
                EXPECT_EQ(text_at(1, 25, 80), " Esc Main Menu" + std::string(58, ' ') + "F1 Help ");
            })
            .key(27);
        play(run_menu);
        // None of the choices was carried through, so the family in use is still the same.
        EXPECT_STREQ(family, "contacts");
    }
}

// Where introduction page k rests its cursor, and the text of its first line.
struct intro_page {
    int col, row;
    std::string title;
};

intro_page intro(int k)
{
    // Pages count from 1, the offsets from 0.
    help_page page = read_help_page(intro_offsets[k - 1]);
    std::string title;
    // Collects the visible characters of the first line. A colour switch such as the @4@ of a
    // legend takes no cell, so it is skipped whole; its length must be above 0 or the loop would
    // not end.
    for (const char* at = page.lines.at(0).c_str(); *at != '\0' && *at != '\n';) {
        if (*at == '@') {
            at += read_colour_switch(at).length;
            continue;
        }
        title += *at++;
    }
    // The page's cursor position counts from 1 inside the window, so with left at 10 and hx at 1
    // the screen column is 10.
    return {page.left + page.hx - 1, page.top + page.hy - 1, title};
}

TEST_F(other_menu_test, the_introduction_pages_through_and_gives_the_screen_back)
{
    struct row {
        const char* what;
        const char* keys;
        int shown;  // the page on top after the keys; 0 when the keys ended the introduction
    };
    // The keys start on page 1, so eight blanks reach page 9. A digit jumps straight to its page,
    // except on page 9, where it ends the introduction as Space does.
    const row rows[] = {
        {"page 1 first", "", 1},
        {"Space: the next page", " ", 2},
        {"7 goes to page 7", "7", 7},
        {"and 2 back to page 2", "72", 2},
        {"0, letters and other keys do nothing", "0a{Enter}{F1}{F2}", 1},
        {"Space to page 9", "        ", 9},
        {"Space on page 9 ends it", "9 ", 0},
        {"a digit on page 9 ends it", "93", 0},
        {"Esc ends it", "5{Esc}", 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        fresh_keys();
        remember_menu();
        keys.key('3');
        type_keys(keys, r.keys);
        // With 0 the introduction has already ended, and one more Esc here would close the menu
        // before it is compared.
        if (r.shown != 0) {
            const intro_page page = intro(r.shown);
            // The page is captured by value because it is gone when this block ends, before play()
            // runs the check.
            keys.then([&, page] {
                    EXPECT_EQ(keys.cursor_col, page.col);
                    EXPECT_EQ(keys.cursor_row, page.row);
                    EXPECT_EQ(text_at(page.col, page.row, static_cast<int>(page.title.size())),
                              page.title);
                    EXPECT_EQ(text_at(1, 25, 41), " Esc Exit Introduction  Space Next Screen");
                })
                .key(27);
        }
        expect_menu_again(r.what);
        keys.key(27);
        play(run_menu);
        EXPECT_TRUE(returned);
    }
}

TEST_F(other_menu_test, each_introduction_page_is_drawn_over_the_one_before)
{
    const intro_page first = intro(1);
    // 0xDA is the top left corner of a single-line frame, two columns left of and one row above
    // the resting cursor.
    keys.key('3').then([&] { EXPECT_EQ(cell_char(first.col - 2, first.row - 1), 0xDA); });
    keys.key(' ').then([&] {
        EXPECT_EQ(cell_char(first.col - 2, first.row - 1), 0xDA) << "page 1's frame is still there";
        // 0xB3 is the frame's upright side, so page 2 leaves this part of page 1's left edge
        // uncovered as well.
        EXPECT_EQ(cell_char(first.col - 2, first.row + 3), 0xB3);
    });
    // The first Esc ends the introduction, the second the menu.
    keys.key(27).key(27);
    play(run_menu);
}

TEST_F(other_menu_test, a_page_without_its_marker_ends_the_introduction_after_the_notice)
{
    // Read before the file is changed, because intro() takes the page from that same file.
    const intro_page third = intro(3);
    std::string file = drive.read("quillmar/quillmar.hlp");
    // The marker is the byte just before a page's offset. Overwriting this one spoils page 3 and
    // leaves the file's length and the other offsets as they were.
    file[intro_offsets[2] - 1] = 'x';
    drive.write("quillmar/quillmar.hlp", file);
    remember_menu();
    keys.key('3').key(' ').key(' ').then([&] {
        // The notice's white-on-black box, in place of page 3; the page's own text scrolls
        // through it.
        for (int row = 11; row <= 13; ++row)
            for (int col = 20; col <= 60; ++col)
                EXPECT_EQ(attr_at(col, row), 0x0F) << col << "," << row;
        // A cursor resting where page 3 puts it would mean that the page had been drawn after all.
        EXPECT_FALSE(keys.cursor_col == third.col && keys.cursor_row == third.row);
    });
    // One key answers the notice and also ends the introduction, so the menu is back without an
    // Esc.
    keys.key('x');
    expect_menu_again("after the notice");
    keys.key(27);
    play(run_menu);
    EXPECT_TRUE(returned);
}

TEST_F(other_menu_test, the_information_screen_says_how_to_reach_the_project)
{
    remember_menu();
    keys.key('4')
        .then([&] {
            EXPECT_EQ(text_at(15, 6, 25), " QUESTIONS AND COMMENTS -");
            EXPECT_EQ(attr_at(16, 6), 0x70);
            EXPECT_EQ(text_at(15, 7, 50), std::string(50, '\xC4'));
            EXPECT_EQ(attr_at(64, 7), 0x7E);
            EXPECT_NE(text_at(15, 9, 50).find("Questions, comments"), std::string::npos);
            EXPECT_EQ(attr_at(16, 9), 0x7F);
            // The two rows are joined so that the word is found on either of them.
            std::string contact = text_at(15, 13, 50) + text_at(15, 14, 50);
            EXPECT_NE(contact.find("issue"), std::string::npos);
            EXPECT_EQ(attr_at(18, 13), 0x78);
            EXPECT_NE(text_at(15, 17, 50).find("Thank you"), std::string::npos);
            EXPECT_EQ(attr_at(16, 17), 0x7F);
            EXPECT_EQ(keys.cursor_col, 15);
            EXPECT_EQ(keys.cursor_row, 6);
        })
        .ext(scan::f2);
    expect_menu_again("after the information screen");
    keys.key(27);
    play(run_menu);
    // An extended key is two codes, 0 and a scan code. Had the screen taken only the 0, the menu
    // would have read the scan code of F2 as an ordinary character and beeped.
    EXPECT_EQ(keys.beeps, 0);
}
}  // namespace

// The company pick list on scripted keys: its window, the short list and the scrolling window of
// five names, the highlight, the keys, the start with nothing chosen, positions far into the
// name list, and the screen given back.
#include "quillmar/forms/pick_list.h"

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pop/pop.h"
#include "tests/screen/contact_fixture.h"

namespace {
using names = std::vector<std::string>;

// "Firm 001", "Firm 002", ...: names whose order is their number.
std::string firm(int n)
{
    char name[16];
    std::snprintf(name, sizeof name, "Firm %03d", n);
    return name;
}

names firms(int count)
{
    names all;
    for (int n = 1; n <= count; ++n)
        all.push_back(firm(n));
    return all;
}

class pick_list_test : public contact_family {
protected:
    // Row `row` of the list window (text area from column 20, row 9), all 40 columns.
    static std::string row_text(int row) { return text_at(20, row + 8, 40); }

    // The list rows 4 to 8 show names first ... first + 4 (blank rows past the last name), each
    // as " name " over the 40 columns, in light grey on black outside the highlight.
    static void expect_names_from(int first, int count)
    {
        for (int k = 0; k < 5; ++k) {
            const int row = 4 + k, n = first + k;
            SCOPED_TRACE("row " + std::to_string(row));
            const std::string expected =
                n <= count ? " " + padded(firm(n), 38) + " " : std::string(40, ' ');
            EXPECT_EQ(row_text(row), expected);
            EXPECT_EQ(attr_at(20, row + 8), 7);
            EXPECT_EQ(attr_at(59, row + 8), 7);
        }
    }

    // One character per list row: 'L' when its 38 name cells are light green on black, '.' when
    // they are light grey on black, '?' for anything else.
    static std::string highlight()
    {
        std::string rows;
        for (int row = 4; row <= 8; ++row) {
            bool lit = true, plain = true;
            for (int col = 21; col <= 58; ++col) {
                lit = lit && attr_at(col, row + 8) == 0x0A;
                plain = plain && attr_at(col, row + 8) == 7;
            }
            rows += lit ? 'L' : plain ? '.' : '?';
        }
        return rows;
    }
};

TEST_F(pick_list_test, draws_its_window_with_the_cursor_after_the_heading)
{
    const std::string long_name(49, 'W');
    given(names{"Able", long_name}, 1);
    keys.then([&] {
        EXPECT_EQ(static_cast<unsigned char>(cell_char(18, 8)), 0xC9) << "double frame";
        EXPECT_EQ(attr_at(18, 8), 0x1B) << "light cyan on blue";
        EXPECT_EQ(text_at(20, 9, 28), "Select the company you want:");
        EXPECT_EQ(attr_at(20, 9), 0x1E) << "yellow on blue";
        EXPECT_EQ(attr_at(58, 9), 0x11) << "the blank at column 39 is blue on blue";
        EXPECT_EQ(row_text(2), std::string(40, '\xC4'));
        EXPECT_EQ(attr_at(20, 10), 0x1B);
        EXPECT_EQ(row_text(4), " " + padded("Able", 38) + " ");
        EXPECT_EQ(row_text(5), " " + std::string(38, 'W') + " ") << "only 38 of 49 characters";
        for (int row = 6; row <= 8; ++row)
            EXPECT_EQ(row_text(row), std::string(40, ' '));
        EXPECT_EQ(attr_at(20, 16), 7) << "black blanks";
        EXPECT_EQ(highlight(), "L....");
        EXPECT_EQ(keys.cursor_col, 58);
        EXPECT_EQ(keys.cursor_row, 9);
        EXPECT_EQ(help_scr, 17);
    });
    press("{Esc}");
    play(pick_list);
}

TEST_F(pick_list_test, moves_and_scrolls_keeping_the_choice_in_the_middle_row_when_it_can)
{
    struct step {
        const char* keys;
        int first;        // the name on row 4 afterwards
        const char* lit;  // the highlight over rows 4 to 8
    };
    struct row {
        const char* what;
        int count;
        uint32_t from;  // `current` on entry
        std::vector<step> steps;
        const char* last_key;
        uint32_t chosen;  // `current` afterwards
    };
    const row rows[] = {
        {"two contacts",
         2,
         1,
         {{"", 1, "L...."},
          {"{Down}", 1, ".L..."},
          {"{Down}", 1, ".L..."},
          {"{Up}", 1, "L...."},
          {"{Up}", 1, "L...."}},
         "{Enter}",
         1},
        {"two contacts, Down on the second stays",
         2,
         2,
         {{"", 1, ".L..."}, {"{Down}", 1, ".L..."}},
         "{Enter}",
         2},
        {"four contacts, End and Home",
         4,
         2,
         {{"", 1, ".L..."}, {"{End}", 1, "...L."}, {"{Home}", 1, "L...."}, {"{Right}", 1, ".L..."}},
         "{Enter}",
         2},
        {"ten from the first",
         10,
         1,
         {{"", 1, "L...."}, {"{Down}", 1, ".L..."}, {"{Down}", 1, "..L.."}, {"{Down}", 2, "..L.."}},
         "{Enter}",
         4},
        {"ten from the last",
         10,
         10,
         {{"", 6, "....L"}, {"{Up}", 6, "...L."}, {"{Up}", 6, "..L.."}, {"{Up}", 5, "..L.."}},
         "{Enter}",
         7},
        {"ten, Down on the last and Up on the first stay",
         10,
         10,
         {{"{Down}", 6, "....L"}, {"{Home}{Up}{Left}", 1, "L...."}},
         "{Enter}",
         1},
        {"Left and Right step like Up and Down",
         10,
         5,
         {{"", 3, "..L.."}, {"{Right}", 4, "..L.."}, {"{Left}{Left}", 2, "..L.."}},
         "{Enter}",
         4},
        {"a letter changes nothing", 10, 5, {{"x", 3, "..L.."}}, "{Enter}", 5},
        {"five contacts scroll no further",
         5,
         4,
         {{"", 1, "...L."}, {"{Down}", 1, "....L"}},
         "{Enter}",
         5},
        {"End then Enter", 10, 3, {{"{End}", 6, "....L"}}, "{Enter}", 10},
        {"Home then Esc keeps the contact",
         10,
         7,
         {{"", 5, "..L.."}, {"{Home}", 1, "L...."}},
         "{Esc}",
         7},
        {"nothing chosen, Enter at once", 10, 0, {{"", 1, "....."}}, "{Enter}", 0},
        {"nothing chosen, Up chooses the last", 10, 0, {{"{Up}", 6, "....L"}}, "{Enter}", 10},
        {"nothing chosen, Left chooses the last", 10, 0, {{"{Left}", 6, "....L"}}, "{Enter}", 10},
        {"nothing chosen, End chooses the last", 10, 0, {{"{End}", 6, "....L"}}, "{Enter}", 10},
        {"nothing chosen, Down chooses the first", 10, 0, {{"{Down}", 1, "L...."}}, "{Enter}", 1},
        {"nothing chosen, Right chooses the first", 10, 0, {{"{Right}", 1, "L...."}}, "{Enter}", 1},
        {"nothing chosen, Home chooses the first", 10, 0, {{"{Home}", 1, "L...."}}, "{Enter}", 1},
        {"nothing chosen in a short list",
         3,
         0,
         {{"", 1, "....."}, {"{Down}", 1, "L...."}},
         "{Enter}",
         1},
        {"nothing chosen, Esc", 10, 0, {{"", 1, "....."}}, "{Esc}", 0},
        // Name 648 starts at byte 33,644 of the list, past what 16 signed bits reach.
        {"seven hundred, from 650",
         700,
         650,
         {{"", 648, "..L.."}, {"{Down}", 649, "..L.."}, {"{End}", 696, "....L"}},
         "{Enter}",
         700},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        keys = headless_backend{};
        given(firms(r.count), r.from);
        fillscr(7, 1, 177);
        const std::string before = all_cells();
        for (const step& s : r.steps) {
            press(s.keys);
            keys.then([&] {
                SCOPED_TRACE(std::string("after '") + s.keys + "'");
                expect_names_from(s.first, r.count);
                EXPECT_EQ(highlight(), s.lit);
                EXPECT_EQ(keys.cursor_col, 58) << "the cursor waits at column 39, row 1";
                EXPECT_EQ(keys.cursor_row, 9);
            });
        }
        press(r.last_key);
        play(pick_list);
        EXPECT_FALSE(keys.keys_left());
        EXPECT_EQ(current, r.chosen);
        EXPECT_EQ(help_scr, 2);
        EXPECT_EQ(pop_num, 0);
        EXPECT_EQ(all_cells(), before) << "the window gives back what it covered";
    }
}

TEST_F(pick_list_test, a_family_without_contacts_gets_no_list)
{
    given(names{});
    fillscr(7, 1, 177);
    const std::string before = all_cells();
    help_scr = 12;
    play(pick_list);  // no key is read
    EXPECT_EQ(all_cells(), before);
    EXPECT_EQ(help_scr, 12);
    EXPECT_EQ(current, 1u);
}
}  // namespace

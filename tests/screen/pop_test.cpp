// The window kit: what a level covers, what closing gives back, frames, shadows, the limit.
#include "pop/pop.h"

#include <cstring>
#include <string>
#include <vector>

#include "pop/error_handler.h"
#include "screen_fixture.h"

namespace {
// A busy background: every cell different, some with the blink / bright-background bit.
void paint_background()
{
    for (int row = 1; row <= 25; ++row)
        for (int col = 1; col <= 80; ++col)
            put_cell(col, row, static_cast<unsigned char>('A' + (col + row) % 26),
                     static_cast<unsigned char>((col * 7 + row * 3) & 0xFF));
}

bool same_console(const text_info& a, const text_info& b)
{
    return a.winleft == b.winleft && a.wintop == b.wintop && a.winright == b.winright &&
           a.winbottom == b.winbottom && a.attribute == b.attribute && a.curx == b.curx &&
           a.cury == b.cury;
}

using pop_test = screen_test;

TEST_F(pop_test, closing_gives_back_screen_window_cursor_and_attribute_level_by_level)
{
    paint_background();
    set_text_window(5, 3, 70, 20);
    set_attr(0x1E);
    gotoxy(7, 4);
    const std::string screen0 = all_cells();
    const text_info console0 = get_text_info();

    pop_up(10, 5, 30, 6, 1, 15, 2);
    cputs("first level");
    const std::string screen1 = all_cells();
    const text_info console1 = get_text_info();
    pop_up(20, 8, 40, 10, 4, 12, 1);
    cputs("second level");
    EXPECT_EQ(pop_num, 2);

    clear_pop();
    EXPECT_EQ(all_cells(), screen1);
    EXPECT_TRUE(same_console(get_text_info(), console1));
    clear_pop();
    EXPECT_EQ(all_cells(), screen0);
    EXPECT_TRUE(same_console(get_text_info(), console0));
    EXPECT_EQ(pop_num, 0);
}

TEST_F(pop_test, frame_margins_interior_and_shadow_stand_where_they_belong)
{
    paint_background();
    const std::string before = all_cells();
    const int left = 20, top = 6, wide = 10, high = 3;
    pop_up(left, top, wide, high, 1, 14, 2);
    const int frame = 1 * 16 + 14;
    struct row {
        int col, rowno;
        unsigned char ch;
        int attr;
    };
    const row cells[] = {
        {left - 3, top - 1, ' ', frame},   // outer blank of the top border row
        {left - 2, top - 1, 0xC9, frame},  // corners
        {left + wide + 1, top - 1, 0xBB, frame},
        {left - 2, top + high, 0xC8, frame},
        {left + wide + 1, top + high, 0xBC, frame},
        {left, top - 1, 0xCD, frame},  // horizontal lines
        {left - 1, top + high, 0xCD, frame},
        {left - 2, top, 0xBA, frame},  // verticals with their blank margins
        {left - 3, top + 1, ' ', frame},
        {left - 1, top + 2, ' ', frame},
        {left + wide, top, ' ', frame},
        {left + wide + 1, top + 1, 0xBA, frame},
        {left + wide + 2, top + 2, ' ', frame},
        {left, top, ' ', frame},  // the cleared interior
        {left + wide - 1, top + high - 1, ' ', frame},
    };
    for (const row& c : cells) {
        SCOPED_TRACE(testing::Message() << "column " << c.col << " row " << c.rowno);
        EXPECT_EQ(cell_char(c.col, c.rowno), c.ch);
        EXPECT_EQ(cell_attr(c.col, c.rowno), c.attr);
    }
    // The shadow keeps each character and shows it dark grey on black, blink bit or not.
    auto under = [&](int col, int rowno) { return before[((rowno - 1) * 80 + col - 1) * 2]; };
    const int shadow[][2] = {{left + wide + 3, top},
                             {left + wide + 4, top + high},
                             {left - 1, top + high + 1},
                             {left + wide + 4, top + high + 1}};
    for (const auto& s : shadow) {
        EXPECT_EQ(cell_char(s[0], s[1]), static_cast<unsigned char>(under(s[0], s[1])));
        EXPECT_EQ(cell_attr(s[0], s[1]), 0x08);
    }
    // Just outside frame and shadow nothing changed.
    const int untouched[][2] = {{left - 4, top},
                                {left + wide + 5, top},
                                {left - 2, top + high + 1},
                                {left + wide + 3, top - 1},
                                {left, top + high + 2}};
    for (const auto& u : untouched) {
        std::size_t at = ((u[1] - 1) * 80 + u[0] - 1) * 2;
        EXPECT_EQ(all_cells().substr(at, 2), before.substr(at, 2));
    }
    text_info inside = get_text_info();
    EXPECT_EQ(inside.winleft, left);
    EXPECT_EQ(inside.wintop, top);
    EXPECT_EQ(inside.winright, left + wide - 1);
    EXPECT_EQ(inside.winbottom, top + high - 1);
    EXPECT_EQ(inside.attribute, frame);
    EXPECT_EQ(inside.curx, 1);
    EXPECT_EQ(inside.cury, 1);
}

TEST_F(pop_test, single_and_double_line_frames_cover_the_same_cells)
{
    struct drawn {
        std::string cells;
    };
    auto draw = [&](int style) {
        paint_background();
        pop_up(30, 10, 12, 1, 4, 12, style);
        std::string cells = all_cells();
        clear_pop();
        return cells;
    };
    const std::string single = draw(1), twin = draw(2);
    const unsigned char single_lines[] = {0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9};
    const unsigned char double_lines[] = {0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC};
    for (std::size_t cell = 0; cell < 2000; ++cell) {
        unsigned char a = single[cell * 2], b = twin[cell * 2];
        EXPECT_EQ(single[cell * 2 + 1], twin[cell * 2 + 1]) << "attribute of cell " << cell;
        if (a != b) {
            const unsigned char* at =
                std::find(std::begin(single_lines), std::end(single_lines), a);
            ASSERT_NE(at, std::end(single_lines)) << "cell " << cell;
            EXPECT_EQ(b, double_lines[at - single_lines]) << "cell " << cell;
        }
    }
    // A one-row window: borders on rows 9 and 11, the bottom shadow on row 12.
    paint_background();
    pop_up(30, 10, 12, 1, 4, 12, 1);
    EXPECT_EQ(cell_char(28, 9), 0xDA);
    EXPECT_EQ(cell_char(28, 11), 0xC0);
    EXPECT_EQ(cell_attr(29, 12), 0x08);
    EXPECT_EQ(cell_attr(46, 12), 0x08);
    EXPECT_NE(cell_attr(29, 13), 0x08);
}

TEST_F(pop_test, fillscr_paints_every_cell)
{
    fillscr(7, 1, 177);
    for (int row = 1; row <= 25; ++row)
        for (int col = 1; col <= 80; ++col)
            ASSERT_TRUE(cell_char(col, row) == 177 && cell_attr(col, row) == 0x17)
                << col << "," << row;
}

// The message is drawn where the old program drew it, and also printed once the terminal is
// given back, where the user can read it; the exit status says the program failed.
TEST_F(pop_test, one_level_too_many_ends_the_program_with_the_limit_message)
{
    for (int level = 0; level < 4; ++level)
        pop_up(10 + level, 5, 60, 3, 1, 15, 2);
    gotoxy(2, 2);
    const text_info at = get_text_info();
    int status = play([] { pop_up(10, 5, 20, 3, 1, 15, 2); });
    EXPECT_NE(status, 0);
    EXPECT_EQ(keys.output, "ALREADY HAVE 4 WINDOW LEVELS!!!\n");
    const char* message = "ALREADY HAVE 4 WINDOW LEVELS!!!";
    EXPECT_EQ(text_at(at.winleft + 1, at.wintop + 1, static_cast<int>(std::strlen(message))),
              message);
    EXPECT_EQ(attr_at(at.winleft + 1, at.wintop + 1), 15);
}

// The saved rectangle of a window is (wide + 9) x (high + 4) cells, and a level holds 1840. A
// larger window was saved past its level's buffer, over the console state and the next level.
TEST_F(pop_test, a_window_too_large_for_its_save_buffer_is_refused)
{
    struct row {
        int left, top, wide, high;
        bool fits;
    };
    const row rows[] = {
        {10, 4, 60, 19, true},  // the largest window of the contact manager: 69 x 23
        {6, 10, 68, 7, true},   // the widest: 77 x 11
        {4, 2, 71, 19, true},   // 80 x 23, the whole width
        {2, 2, 70, 20, false},  // 79 x 24 = 1896 cells
        {10, 5, 0, 3, false},   // no text area at all
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::to_string(r.wide) + " x " + std::to_string(r.high));
        keys = headless_backend();
        pop_num = 0;
        reset_console();
        paint_background();
        int status = run([&] { pop_up(r.left, r.top, r.wide, r.high, 1, 15, 2); });
        if (r.fits) {
            EXPECT_TRUE(returned);
            EXPECT_EQ(pop_num, 1);
        } else {
            EXPECT_EQ(status, 1);
            EXPECT_EQ(pop_num, 0) << "nothing saved";
            EXPECT_EQ(text_at(1, 1, 27), "WINDOW TOO LARGE FOR POP!!!");
        }
    }
}

// A fault four windows deep (the add form's next-date event over the browser over the menu) still
// gets its window, and each answer gives back the four levels as they were.
TEST_F(pop_test, the_fault_windows_open_above_every_level_the_kit_allows)
{
    struct row {
        int ax;
        int key;
        int answer;
    };
    const row rows[] = {{0x0000, 'i', 0}, {0x0000, 'R', 1}, {0x8000, 'c', 1}, {0x8000, 27, 0}};
    paint_background();
    for (int level = 0; level < 4; ++level)
        pop_up(10 + level, 5, 60, 3, 1, 15, 2);
    const std::string four_levels = all_cells();
    for (const row& r : rows) {
        SCOPED_TRACE(r.key);
        keys = headless_backend();
        std::string title;
        keys.then([&] { title = text_at(20, 10, 40); }).key(r.key);
        int answer = -1;
        EXPECT_EQ(play([&] { answer = dos_error_handler(0, r.ax, 0, 0); }), -1);
        EXPECT_EQ(answer, r.answer);
        EXPECT_NE(title.find(r.ax != 0 ? "DEVICE ERROR" : "FILE ERROR"), std::string::npos)
            << title;
        EXPECT_EQ(pop_num, 4);
        EXPECT_EQ(all_cells(), four_levels);
    }
    printer_error_flag = 0;
}

// The two fault windows as the user sees them, and the keys they take: only their answers, an
// extended key never counting by its scan code (F9 is 0 67, 'C'; Insert 0 82, 'R'; PgUp 0 73,
// 'I'; F7 0 65, 'A').
TEST_F(pop_test, the_fault_windows_show_their_texts_and_take_only_their_answers)
{
    struct line {
        int row;
        const char* text;
        int attr;
    };
    struct row {
        int ax;
        std::vector<int> ignored;  // characters, or scan codes of extended keys as -code
        int answer_key;
        int answer;
        int16_t flag;
        std::vector<line> lines;
    };
    const std::vector<line> device = {
        {10, "              DEVICE ERROR", 0x4F},
        {12, " Please ensure that printer is switched", 0x4F},
        {13, " on, has paper, and is online.", 0x4F},
        {15, "     'C' to continue, 'Esc' to abort...", 0x4E},
    };
    const std::vector<line> file = {
        {10, "               FILE ERROR", 0x4F},
        {12, "             'A' to abort", 0x4E},
        {13, "             'R' to retry", 0x4E},
        {14, "             'I' to ignore", 0x4E},
    };
    const row rows[] = {
        {0x8000, {'x', 'r', 13, -67}, 'C', 1, 0, device},
        {0x8000, {'a', -1, -67}, 27, 0, 1, device},
        {0x8001, {' '}, 'c', 1, 0, device},  // bit 15 alone decides
        {0x0000, {'c', 27, -82, -73, -65}, 'I', 0, 0, file},
        {0x0000, {'x'}, 'r', 1, 0, file},
        {0x7FFF, {'C'}, 'A', 2, 0, file},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.answer_key);
        paint_background();
        const std::string before = all_cells();
        keys = headless_backend();
        for (int key : r.ignored)
            key < 0 ? keys.ext(-key) : keys.key(key);
        keys.then([&] {
            for (const line& l : r.lines) {
                EXPECT_EQ(text_at(20, l.row, static_cast<int>(std::strlen(l.text))), l.text);
                EXPECT_EQ(attr_at(20 + static_cast<int>(std::strlen(l.text)) - 1, l.row), l.attr)
                    << l.text;
            }
            EXPECT_EQ(attr_at(59, 16), r.ax & 0x8000 ? 0x44 : 0x4C) << "the window's blanks";
        });
        keys.key(r.answer_key);
        printer_error_flag = 0;
        int answer = -1;
        EXPECT_EQ(play([&] { answer = dos_error_handler(0, r.ax, 0, 0); }), -1);
        EXPECT_EQ(answer, r.answer);
        EXPECT_EQ(printer_error_flag, r.flag);
        EXPECT_EQ(all_cells(), before) << "the window is closed";
    }
    printer_error_flag = 0;
}
}  // namespace

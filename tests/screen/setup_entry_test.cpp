// setup's field editor on the headless screen, linked without the contact manager.
#include <string>

#include "field_fixture.h"
#include "pop/status.h"
#include "setup/entry.h"

namespace {
// Scripted keys drive setup_entry on a field buffer, and the tests then compare the buffer, the
// screen cells and the cursor. edit() queues the script in keys, puts the cursor at left, top and
// runs the editor; its result is 0 after Enter, 1 after Esc, and stays -1 when the script runs out
// while the editor still waits. Checks queued with keys.then have to come before edit(), which
// adds its own keys behind them.
constexpr int field_attr = 0x0A;

class setup_entry_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_console();
        set_backend(&keys);
    }
    // keys is a member and dies with the fixture, so the backend pointer has to be dropped first.
    void TearDown() override { set_backend(nullptr); }

    int edit(field_buffer& field, const std::string& script, int is_new = 0)
    {
        type_keys(keys, script);
        gotoxy(left, top);
        int result = -1;
        run_editor(
            keys, [&] { return setup_entry(field.text, field.max, field.max, 10, 0, is_new); },
            result);
        return result;
    }
    int cursor(int max) const { return cursor_index(left, top, max, max); }

    headless_backend keys;
    // Not constants: the windowed test moves the field, and edit() and cursor() follow the new
    // values.
    int left = 27, top = 6;
};

TEST_F(setup_entry_test, shared_keys_edit_the_buffer_and_the_cells_alike)
{
    for (const shared_key_case& row : shared_key_cases()) {
        SCOPED_TRACE(row.name);
        field_buffer field(row.start, row.max);
        show_at(left, top, field.value(), 0x78);
        EXPECT_EQ(edit(field, row.keys), -1);
        expect_field(field, left, top, row.text, row.cursor);
    }
}

// setup's fields become directories, a family name and printer numbers: bytes beyond ASCII
// would not make a path, so they are ignored.
TEST_F(setup_entry_test, code_page_letters_are_ignored)
{
    field_buffer field("ab", 5);
    show_at(left, top, field.value(), 0x78);
    // The literal is split because a hex escape takes in the hex digits that follow, and c is one.
    // {Right} moves to index 1 of "ab", the two high bytes do nothing, and c goes in there: "acb",
    // cursor 2.
    EXPECT_EQ(edit(field,
                   "{Right}\x82\xe9"
                   "c"),
              -1);
    EXPECT_EQ(field.value(), padded("acb", 5));
    EXPECT_EQ(cursor(5), 2);
}

TEST_F(setup_entry_test, always_inserts_and_keeps_the_case)
{
    struct row {
        const char* name;
        const char* start;
        int max;
        const char* keys;
        const char* text;
        int cursor;
    };
    // A full field gives a cursor index equal to max, such as 8 for "contacts". In the third row
    // inserting makes "abxyz", where overwriting would leave "abz".
    const row rows[] = {
        {"no capital at position 0", "", 8, "contacts", "contacts", 8},
        {"no capitals in a two-letter field", "", 2, "ny", "ny", 2},
        {"the insert key does not switch to overwrite", "xyz", 5, "{Ins}ab", "abxyz", 2},
        {"keys of the full editor only are ignored", "one two", 10,
         "{End}{CtrlRight}{CtrlLeft}{CtrlEnd}{Up}{Down}{F1}", "one two", 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        field_buffer field(r.start, r.max);
        EXPECT_EQ(edit(field, r.keys), -1);
        EXPECT_EQ(field.value(), padded(r.text, r.max));
        EXPECT_EQ(cursor(r.max), r.cursor);
    }
}

TEST_F(setup_entry_test, shows_no_mode_and_leaves_the_status_line_alone)
{
    status(1, 7, " @4@Esc @1@Cancel");
    std::string legend = screen_text(1, 25, 80);
    field_buffer field("", 8);
    keys.then([&] { EXPECT_EQ(screen_text(1, 25, 80), legend); });
    EXPECT_EQ(edit(field, "ab{Ins}c{Enter}"), 0);
    EXPECT_EQ(screen_text(1, 25, 80), legend);
    EXPECT_EQ(field.value(), padded("abc", 8));
}

TEST_F(setup_entry_test, a_new_field_starts_blank_and_insertions_redraw_it)
{
    field_buffer field("old name", 10);
    show_at(left, top, "old name  |", 0x78);
    keys.then([&] {
        EXPECT_EQ(field.value(), std::string(10, ' '));
        EXPECT_EQ(screen_text(left, top, 11), "          |");
    });
    // "bd", then c at index 1 gives "bcd", and a at index 0 gives "abcd". The bar in the eleventh
    // cell, still 0x78, shows that redrawing stops at the field's width.
    EXPECT_EQ(edit(field, "bd{Left}c{Home}a", 1), -1);
    EXPECT_EQ(field.value(), padded("abcd", 10));
    EXPECT_EQ(screen_text(left, top, 11), "abcd      |");
    for (int col = left; col < left + 10; ++col)
        EXPECT_EQ(cell_attr(col, top), field_attr) << "column " << col;
    EXPECT_EQ(cell_attr(left + 10, top), 0x78);
}

TEST_F(setup_entry_test, a_full_field_parks_on_the_windows_first_cell)
{
    set_text_window(14, 11, 65, 14);
    // From here the field's place is relative to the window, whose corner is 14, 11: 2, 3 is
    // screen column 15, row 13, where screen_text looks for it.
    left = 2;
    top = 3;
    field_buffer field("", 3);
    EXPECT_EQ(edit(field, "abc"), -1);
    EXPECT_EQ(wherex(), 1);
    EXPECT_EQ(wherey(), 1);
    EXPECT_EQ(screen_text(15, 13, 3), "abc");
}

TEST_F(setup_entry_test, esc_and_enter_keep_the_edits)
{
    struct row {
        const char* keys;
        int result;
        const char* text;
    };
    const row rows[] = {
        {"{Right}{Right}{Right}{Right}\\{Esc}", 1, "c:\\q\\"},
        {"{Right}{Right}{Right}{Right}\\{Enter}", 0, "c:\\q\\"},
        {"{Esc}", 1, "c:\\q"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.keys);
        field_buffer field("c:\\q", 57);
        EXPECT_EQ(edit(field, r.keys), r.result);
        EXPECT_EQ(field.value(), padded(r.text, 57));
        EXPECT_FALSE(keys.keys_left());
    }
}
}  // namespace

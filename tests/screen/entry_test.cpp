// The manager's field editor and the notes display, driven by scripted keys.
#include "quillmar/fields/entry.h"

#include <cstring>
#include <string>

#include "field_fixture.h"
#include "pop/status.h"
#include "quillmar/state.h"
#include "screen_fixture.h"

namespace {
// Drives the field editor and the notes display with scripted keys, then compares the buffer, the
// screen cells, their colours and the cursor. A test draws a value at rest, queues keys through
// edit, and gets back 0 for Enter, 1 for Esc or -1 if the editor still waited when the script ran
// out. Checks queued with keys.then run between two keys, while the editor is open. The insert or
// overwrite mode is a global that outlives a field, so tests that depend on it set it first or
// follow it from one field to the next.
constexpr int field_attr = 0x0A;  // light green on black, as every caller types
constexpr int rest_attr = 0x78;   // dark grey on light grey, a value at rest

class entry_test : public screen_test {
protected:
    // Points the program at the help file on the test drive, which the F1 test needs in order to
    // open a page.
    void SetUp() override
    {
        screen_test::SetUp();
        drive.make_default_layout();
        std::strcpy(help_file, drive.path("quillmar/quillmar.hlp").c_str());
    }

    // Runs the editor on `field` at (left, top) with `script`; -1 while it still waits.
    int edit(char* text, int max, int line, const std::string& script, int is_new = 0)
    {
        // The script is added behind whatever a test has already queued, so checks and keys queued
        // before edit come first.
        type_keys(keys, script);
        gotoxy(left, top);
        // Keeps this value when the keys run out before the editor returns, which is how a test
        // tells an open field from a closed one.
        int result = -1;
        // The colours 10 on 0 make the attribute 0x0A, the one that attrs marks as F.
        run_editor(
            keys, [&] { return entry(text, max, line, 10, 0, is_new); }, result);
        return result;
    }
    // Passes the field size as the row length as well, which makes it a field of one row. The
    // notes use the longer form with 147 and 49.
    int edit(field_buffer& field, const std::string& script, int is_new = 0)
    {
        return edit(field.text, field.max, field.max, script, is_new);
    }
    // Turns the screen cursor back into an index in the field, counted over its rows. An index
    // equal to max is the park position behind a full field.
    int cursor(int max, int line) const { return cursor_index(left, top, line, max); }
    int cursor(int max) const { return cursor(max, max); }

    // The attributes of `count` cells from (col, row): 'F' field colours, 'r' at rest, '?' other.
    static std::string attrs(int col, int row, int count)
    {
        // One letter per cell lets a whole row of colours be compared as a string, and a failure
        // shows which cells are wrong.
        std::string marks;
        for (int k = 0; k < count; ++k) {
            int attr = attr_at(col + k, row);
            marks += attr == field_attr ? 'F' : attr == rest_attr ? 'r' : '?';
        }
        return marks;
    }

    // Expects the mode padded to exactly 10 characters: with the leading blank and the 8 of the
    // help text they fill the 19 cells from column 62 to 80. The colour checks below follow the
    // same split, 63 to 72 for the mode, 73 to 75 for F1 and 76 to 79 for Help.
    void expect_indicator(const char* mode)
    {
        EXPECT_EQ(text_at(62, 25, 19), std::string(" ") + mode + "F1 Help ");
        EXPECT_EQ(attr_at(62, 25), 0x77);
        for (int col = 63; col <= 72; ++col)
            EXPECT_EQ(attr_at(col, 25), 0x7F) << "column " << col;
        for (int col = 73; col <= 75; ++col)
            EXPECT_EQ(attr_at(col, 25), 0x74) << "column " << col;
        for (int col = 76; col <= 79; ++col)
            EXPECT_EQ(attr_at(col, 25), 0x71) << "column " << col;
        EXPECT_EQ(attr_at(80, 25), 0x77);
    }

    // The screen position where edit puts the field. Tests on the notes move top to 15, and as
    // each test gets a new fixture the change does not reach the next one.
    int left = 11, top = 6;
};

TEST_F(entry_test, shared_keys_edit_the_buffer_and_the_cells_alike)
{
    for (const shared_key_case& row : shared_key_cases()) {
        SCOPED_TRACE(row.name);
        field_buffer field(row.start, row.max);
        show_at(left, top, field.value(), rest_attr);
        // None of these scripts closes the field, so the result has to be -1.
        EXPECT_EQ(edit(field, row.keys), -1);
        expect_field(field, left, top, row.text, row.cursor);
    }
}

// Record text takes the code page's accented letters and signs: the key decoder gives é as
// 0x82, and that byte is what the field stores and shows.
TEST_F(entry_test, code_page_letters_go_in_as_their_bytes)
{
    field_buffer field("ab", 6);
    show_at(left, top, field.value(), rest_attr);
    EXPECT_EQ(edit(field, "{Right}\x82\xe9\xa5"), -1);
    // The b stands in a literal of its own because \xa5b would be read as one hex escape. The
    // three bytes go in at position 1, which leaves the cursor at 4.
    expect_field(field, left, top,
                 "a\x82\xe9\xa5"
                 "b",
                 4);
}

// The first position always takes a capital. The second is raised only in a field of two
// characters in overwrite mode, so ny gives NY there but Ny in insert mode or in a longer field.
TEST_F(entry_test, typing_follows_the_mode_and_the_case_rules)
{
    struct row {
        const char* name;
        const char* start;
        int max;
        int overwrite_mode;
        std::string keys;
        const char* text;
        int cursor;
    };
    // In the row that starts empty, Right steps over a blank and x lands at position 1, so it
    // stays small and the blank before it remains. Overwriting the last cell of a full field moves
    // the cursor to the park position, where a further key changes nothing.
    const row rows[] = {
        {"state code in insert mode", "", 2, 0, "ny", "Ny", 2},
        {"state code in overwrite mode", "", 2, 1, "ny", "NY", 2},
        {"overwrite capitals only the state code", "", 21, 1, "ny", "Ny", 2},
        {"position 0 is a capital in insert mode", "mith", 10, 0, "s", "Smith", 1},
        {"position 0 is a capital in overwrite mode", "abc", 5, 1, "q", "Qbc", 1},
        {"only position 0 in insert mode", "", 10, 0, "{Right}x", " x", 2},
        {"overwrite replaces in place", "hello", 10, 1, "{Right}{Right}xy", "hexyo", 4},
        {"overwrite of the last cell parks", "abc", 3, 1, "{Right}{Right}z", "abz", 3},
        {"overwrite past the end does nothing", "abc", 3, 1, "{End}z", "abc", 3},
        {"insert key turns overwrite on", "abc", 5, 0, "{Ins}{Right}x", "axc", 2},
        {"insert key turns overwrite off", "abc", 5, 1, "{Ins}{Right}x", "axbc", 2},
        {"end stops after the last non-blank", "ab d", 10, 0, "{End}", "ab d", 4},
        {"end of an empty field is its start", "", 10, 0, "{Right}{Right}{End}", "", 0},
        {"end of a full field parks", "abcde", 5, 0, "{End}", "abcde", 5},
        {"ctrl-end clears from the cursor", "hello world", 20, 0, rights(5) + "{CtrlEnd}", "hello",
         5},
        {"ctrl-end at the start clears everything", "hello", 10, 0, "{CtrlEnd}", "", 0},
        {"ctrl-end at the park position changes nothing", "abc", 3, 0, "{End}{CtrlEnd}", "abc", 3},
        {"up in a single row, even when parked", "abcde", 5, 0, "{End}{Up}", "abcde", 5},
        {"down in a single row", "abcde", 5, 0, "{Right}{Down}", "abcde", 1},
        {"tab and unknown keys are ignored", "abc", 5, 0, "{Tab}{F2}{Right}", "abc", 1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // Set for every row, because the rows with the insert key leave the mode switched.
        overwrite = r.overwrite_mode;
        field_buffer field(r.start, r.max);
        show_at(left, top, field.value(), rest_attr);
        EXPECT_EQ(edit(field, r.keys), -1);
        expect_field(field, left, top, r.text, r.cursor);
    }
}

TEST_F(entry_test, word_moves)
{
    struct row {
        const char* text;
        int max;
        int from;
        const char* key;
        int to;
    };
    //                         01234567890123
    const char* const words = "one  two three";
    // The words start at 0, 5 and 9 and the last one ends at 13. Moving right from 9 finds no
    // further word and stops at 14, and from 16 the same key goes back to 14.
    const row rows[] = {
        {words, 20, 0, "{CtrlRight}", 5},
        {words, 20, 5, "{CtrlRight}", 9},
        {words, 20, 3, "{CtrlRight}", 5},    // from the blanks to the next word
        {words, 20, 9, "{CtrlRight}", 14},   // the last word: just after its last character
        {words, 20, 16, "{CtrlRight}", 14},  // from the blanks behind it too
        {words, 20, 0, "{CtrlLeft}", 0},
        {words, 20, 14, "{CtrlLeft}", 9},
        {words, 20, 9, "{CtrlLeft}", 5},
        {words, 20, 7, "{CtrlLeft}", 5},  // from inside a word to its start
        {words, 20, 5, "{CtrlLeft}", 0},
        {"abcdefghij", 10, 9, "{CtrlRight}", 10},  // a word filling the field: parked
        {" ab", 20, 2, "{CtrlLeft}", 0},           // reaching 0 counts as the start, blank or not
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.text) + " from " + std::to_string(r.from) + " " + r.key);
        field_buffer field(r.text, r.max);
        // One Right for each position brings the cursor from the start of the field to the tested
        // place, blanks included.
        EXPECT_EQ(edit(field, rights(r.from) + r.key), -1);
        EXPECT_EQ(cursor(r.max), r.to);
        // A move may not alter the text, nor the padding behind it.
        EXPECT_EQ(field.value(), padded(r.text, r.max));
    }
}

// Up takes 49 off the position and Down adds 49, but only if the result stays within 0 to 146. So
// 49 goes up to 0 while 48 stays, and 97 goes down to 146 while 98 stays.
TEST_F(entry_test, notes_move_between_rows_only_inside_the_field)
{
    struct row {
        int from;
        const char* key;
        int to;
    };
    const row rows[] = {
        {49, "{Up}", 0},     {50, "{Up}", 1},    {48, "{Up}", 48},  {146, "{Up}", 97},
        {97, "{Down}", 146}, {98, "{Down}", 98}, {0, "{Down}", 49}, {48, "{Down}", 97},
    };
    top = 15;
    for (const row& r : rows) {
        SCOPED_TRACE(std::to_string(r.from) + " " + r.key);
        EXPECT_EQ(edit(record.notes, 147, 49, rights(r.from) + r.key), -1);
        EXPECT_EQ(cursor(147, 49), r.to);
    }
}

// The colours show what was drawn: the value is put on screen at rest, so a cell that turns to the
// field colours has been written by the editor.
TEST_F(entry_test, single_row_fields_are_redrawn_whole_and_overwriting_echoes_one_cell)
{
    struct row {
        const char* name;
        int overwrite_mode;
        std::string keys;
        const char* cells;
        const char* attrs;
    };
    const row rows[] = {
        {"insert redraws the whole field", 0, "{Right}x", "bxcd      ", "FFFFFFFFFF"},
        {"overwrite echoes the typed cell", 1, "{Right}x", "bxd       ", "rFrrrrrrrr"},
        {"backspace redraws", 1, "{Right}{BS}", "cd        ", "FFFFFFFFFF"},
        {"delete redraws", 1, "{Del}", "cd        ", "FFFFFFFFFF"},
        {"ctrl-end redraws", 1, "{Right}{CtrlEnd}", "b         ", "FFFFFFFFFF"},
        {"moves draw nothing", 0, "{End}{Home}{Right}{CtrlRight}", "bcd       ", "rrrrrrrrrr"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        overwrite = r.overwrite_mode;
        field_buffer field("bcd", 10);
        show_at(left, top, field.value(), rest_attr);
        // A mark right behind the ten cells catches a redraw that runs past the end of the field.
        put_cell(left + 10, top, '|', rest_attr);
        edit(field, r.keys);
        EXPECT_EQ(text_at(left, top, 11), std::string(r.cells) + "|");
        EXPECT_EQ(attrs(left, top, 11), std::string(r.attrs) + "r");
    }
}

// Inserting one character shifts the whole text, so characters must cross the row ends: X goes
// from index 48 to 49, the first cell of row 16, and Y from 98 to 99, the second cell of row 17.
TEST_F(entry_test, notes_are_redrawn_through_the_notes_display)
{
    top = 15;
    std::memset(record.notes, '.', 147);
    record.notes[48] = 'X';  // last cell of the first row
    record.notes[98] = 'Y';  // first cell of the third row, moved to its second cell
    gotoxy(left, top);
    // Draws the notes at rest first, so the field colours checked below can only come from the
    // editor.
    display_notes(147, 49, 8, 7);

    edit(record.notes, 147, 49, "a");
    EXPECT_EQ(text_at(left, 16, 1), "X");
    EXPECT_EQ(text_at(left, 17, 3), ".Y.");
    EXPECT_EQ(attrs(left, 15, 49) + attrs(left, 16, 49) + attrs(left, 17, 49),
              std::string(147, 'F'));
    EXPECT_EQ(cursor(147, 49), 1);

    // Clearing the notes to their end draws all three rows too.
    edit(record.notes, 147, 49, rights(60) + "{CtrlEnd}");
    // The cursor stood at 60, so the second row keeps indexes 49 to 59, the X and ten dots, and is
    // blank from there on.
    EXPECT_EQ(text_at(left, 16, 49), padded("X" + std::string(10, '.'), 49));
    EXPECT_EQ(text_at(left, 17, 49), std::string(49, ' '));
    EXPECT_EQ(cursor(147, 49), 60);
}

TEST_F(entry_test, overwriting_notes_echoes_on_the_right_row)
{
    top = 15;
    overwrite = 1;
    std::memset(record.notes, '.', 147);
    gotoxy(left, top);
    display_notes(147, 49, 8, 7);
    // Index 50 is one past the start of the second row, so the echo belongs in the second cell of
    // row 16 and the neighbours keep their resting colours.
    edit(record.notes, 147, 49, rights(50) + "z");
    EXPECT_EQ(text_at(left, 16, 3), ".z.");
    EXPECT_EQ(attrs(left, 16, 3), "rFr");
    EXPECT_EQ(cursor(147, 49), 51);
}

// The old content must be gone from both the buffer and the screen before the first key is read,
// which is why the check is queued ahead of the typing.
TEST_F(entry_test, a_new_field_starts_blank)
{
    field_buffer field("garbage", 10);
    show_at(left, top, "garbage   |", rest_attr);
    keys.then([&] {
        EXPECT_EQ(field.value(), std::string(10, ' '));
        EXPECT_TRUE(field.intact());
        EXPECT_EQ(text_at(left, top, 11), "          |");
        EXPECT_EQ(attrs(left, top, 11), "FFFFFFFFFFr");
        EXPECT_EQ(cursor(10), 0);
    });
    EXPECT_EQ(edit(field, "ab{Enter}", 1), 0);
    EXPECT_EQ(field.value(), padded("Ab", 10));
}

// Esc differs from Enter only in the result: the typed text stays in the buffer either way, and a
// caller that wants the old value back has to keep its own copy. A new field left with Esc stays
// blank.
TEST_F(entry_test, esc_and_enter_keep_the_edits)
{
    struct row {
        const char* keys;
        int is_new;
        int result;
        const char* text;
    };
    const row rows[] = {
        {"{End} Ltd{Esc}", 0, 1, "Acme Ltd"},
        {"{End} Ltd{Enter}", 0, 0, "Acme Ltd"},
        {"{Esc}", 0, 1, "Acme"},
        {"{Enter}", 0, 0, "Acme"},
        {"{Esc}", 1, 1, ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.keys);
        help_scr = 12;
        field_buffer field("Acme", 49);
        EXPECT_EQ(edit(field, r.keys, r.is_new), r.result);
        EXPECT_EQ(field.value(), padded(r.text, 49));
        EXPECT_EQ(help_scr, 12);
        // The whole script must have been read, with the closing key as its last one.
        EXPECT_FALSE(keys.keys_left());
    }
}

// The indicator is rewritten each time the editor waits for a key, so a status line drawn over it
// in between does no lasting harm.
TEST_F(entry_test, the_mode_indicator_is_written_before_every_key_and_the_mode_is_kept)
{
    status(1, 7, " @4@Esc @1@Menu");
    field_buffer state("", 2);
    keys.then([&] { expect_indicator("INSERT    "); });
    keys.then([] { status(1, 7, " @4@Esc @1@Menu"); });  // the row is scribbled on ...
    keys.key('n');
    keys.then([&] { expect_indicator("INSERT    "); });  // ... and written again
    keys.ext(scan::insert);
    keys.then([&] { expect_indicator("OVERWRITE "); });
    EXPECT_EQ(edit(state, "{Enter}"), 0);
    EXPECT_EQ(overwrite, 1);
    // The caller's part of the row, columns 1 to 61, is left alone, since the indicator starts at
    // column 62.
    EXPECT_EQ(text_at(1, 25, 61), padded(" Esc Menu", 61));

    // The next field starts in the mode the last one left.
    field_buffer city("abc", 21);
    keys.then([&] { expect_indicator("OVERWRITE "); });
    // Overwrite mode is still on from the state field, so x replaces the a and, being at position
    // 0, becomes a capital.
    EXPECT_EQ(edit(city, "x{Enter}"), 0);
    EXPECT_EQ(city.value(), padded("Xbc", 21));
}

TEST_F(entry_test, f1_shows_the_callers_help_and_editing_goes_on)
{
    help_scr = 12;
    field_buffer field("abc", 10);
    show_at(left, top, field.value(), rest_attr);
    std::string before;
    // Taken just before F1, as the picture that closing the help must bring back cell for cell.
    keys.then([&] { before = all_cells(); });
    keys.ext(scan::f1);
    keys.then([&] {
        EXPECT_EQ(text_at(1, 25, 15), " Esc Exit Help ");
        EXPECT_NE(all_cells(), before);
        EXPECT_EQ(help_scr, 12);
    });
    keys.key(27);  // closes the help page, not the field
    keys.then([&] {
        EXPECT_EQ(all_cells(), before);
        EXPECT_EQ(cursor(10), 0);
    });
    // The script goes on after the help, which shows that its Esc was not passed on to the field.
    EXPECT_EQ(edit(field, "{End}d{Enter}"), 0);
    EXPECT_EQ(field.value(), padded("abcd", 10));
    EXPECT_EQ(help_scr, 12);
}

TEST_F(entry_test, display_notes_draws_three_rows_at_the_cursor_without_moving_it)
{
    // The letters repeat after 26 and the rows are 49 long, so characters above each other differ
    // and swapped rows would be noticed.
    for (int k = 0; k < 147; ++k)
        record.notes[k] = static_cast<char>('a' + k % 26);
    for (int row = 5; row <= 9; ++row)
        for (int col = 1; col <= 80; ++col)
            put_cell(col, row, '+', 0x07);
    // With a window whose corner is at column 5, row 3, the cursor position is relative: 5 + 7 - 1
    // gives column 11 and 3 + 4 - 1 gives row 6. The cells are then read by screen position.
    set_text_window(5, 3, 70, 20);
    gotoxy(7, 4);  // screen column 11, row 6
    display_notes(147, 49, 8, 7);
    for (int k = 0; k < 147; ++k) {
        ASSERT_EQ(cell_char(11 + k % 49, 6 + k / 49), record.notes[k]) << "character " << k;
        ASSERT_EQ(attr_at(11 + k % 49, 6 + k / 49), 0x78) << "character " << k;
    }
    // The text covers columns 11 to 59, so columns 10 and 60 must still hold the filler, as must
    // rows 5 and 9 below.
    for (int row = 6; row <= 8; ++row) {
        EXPECT_EQ(text_at(10, row, 1), "+") << "row " << row;
        EXPECT_EQ(text_at(60, row, 1), "+") << "row " << row;
    }
    EXPECT_EQ(text_at(1, 5, 80), std::string(80, '+'));
    EXPECT_EQ(text_at(1, 9, 80), std::string(80, '+'));
    // Read back relative to the window, the cursor is where gotoxy put it.
    EXPECT_EQ(wherex(), 7);
    EXPECT_EQ(wherey(), 4);
}
}  // namespace

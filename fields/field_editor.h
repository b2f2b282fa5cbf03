// fields/: the field editor core below the programs. It uses platform/, pop/ and core/.
//
// The fixed-width field editor's working parts: a blank-padded text edited in place, its cursor
// and how it is drawn. The contact manager's editor and setup's reduced one are both built from
// these, so nothing here touches either program's globals; each editor passes in its mode.
#pragma once

// A key as the keyboard gives it: a character code, or code 0 and the extended scan code.
struct field_key {
    int code;
    int scan;
};

field_key read_field_key();

inline constexpr int key_backspace = 8, key_tab = 9, key_enter = 13, key_esc = 27;

// A field on the screen. The text always holds `max` characters and a NUL at index `max`;
// insertions push the last character out, deletions pull a blank in at the end.
struct edit_field {
    char* text;
    int max;
    int line;            // cells per row; character k is at (left + k % line, top + k / line)
    int left, top;       // the first cell, in text-window coordinates
    unsigned char attr;  // the colours the field is typed in
    int i;               // cursor index 0 .. max; max is past the end, where the cursor is parked
};

// Sets the colours, takes the cursor as the first cell and, for a new field, blanks the text
// (drawing it when it is a single row) and puts the cursor back. The cursor starts at index 0.
edit_field begin_field(char* input, int max, int line, int fg, int bg, int is_new);

// Only the contact notes span rows; single-row fields are redrawn here, the notes by the
// manager's notes display.
bool multi_line(const edit_field& field);

// Every character of the field, in the field colours, straight into its cells.
void draw_field(const edit_field& field);

// `count` characters of `text` into the cells from window position (left, top) on, in `attr`,
// without moving the cursor. The phone and date editors draw their templates with it.
void draw_cells(int left, int top, const char* text, int count, unsigned char attr);

// Cursor on the cell of index i, or parked on the window's first cell when the field is full.
void place_cursor(const edit_field& field);

// What an edit left to be shown.
enum class field_change {
    none,  // nothing, or only the cursor index
    cell,  // the character just typed, in the cell before the cursor
    text,  // the text from the cursor on moved: draw the field again
};

// How typed characters go in.
struct typing_rules {
    bool replace;        // overwrite mode: the character replaces the one under the cursor
    bool capital_first;  // the character typed at position 0 becomes upper case
    bool capital_all;    // every character typed becomes upper case
    // The code page's letters and signs (128 .. 254: é, ü, ñ, Ä ...) go in as their bytes too.
    // Only for text that stays inside the data files: names, addresses, notes, comments.
    bool code_page = false;
};

// Printable characters (32 .. 126, and 128 .. 254 by the rules), only while the cursor is inside
// the field.
field_change type_char(edit_field& field, int ch, const typing_rules& rules);
field_change backspace(edit_field& field);
field_change delete_char(edit_field& field);
field_change clear_to_end(edit_field& field);

void cursor_home(edit_field& field);
void cursor_end(edit_field& field);
void cursor_left(edit_field& field);
void cursor_right(edit_field& field);
void cursor_up(edit_field& field);
void cursor_down(edit_field& field);
void word_left(edit_field& field);
void word_right(edit_field& field);

// The keys every version of the editor knows: printable characters, Backspace, Delete, Home,
// Left and Right. Any other key changes nothing.
field_change shared_key(edit_field& field, field_key key, const typing_rules& rules);

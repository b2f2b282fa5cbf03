#include "quillmar/fields/entry.h"

#include "fields/field_editor.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "platform/video.h"
#include "pop/status.h"
#include "quillmar/help.h"
#include "quillmar/state.h"

namespace {
// Both 18 cells, so either one covers the other.
constexpr char insert_indicator[] = " @15@INSERT    @4@F1 @1@Help";
constexpr char overwrite_indicator[] = " @15@OVERWRITE @4@F1 @1@Help";
constexpr int indicator_column = 62;

// Fields this long are the notes, whose clearing is always drawn through the notes display.
constexpr int notes_length = 140;

struct field_colours {
    int fg, bg;
};

void draw_notes(const edit_field& field, field_colours colours)
{
    gotoxy(field.left, field.top);
    display_notes(field.max, field.line, colours.fg, colours.bg);
}

void redraw(const edit_field& field, field_colours colours)
{
    if (multi_line(field))
        draw_notes(field, colours);
    else
        draw_field(field);
}

void show_change(const edit_field& field, field_change change, field_colours colours)
{
    if (change == field_change::cell)
        draw_cells(field.left + (field.i - 1) % field.line, field.top + (field.i - 1) / field.line,
                   field.text + field.i - 1, 1, field.attr);
    else if (change == field_change::text)
        redraw(field, colours);
}

// The keys only this editor knows. False for the rest, which are the shared ones or ignored.
bool own_key(edit_field& field, field_key key, field_colours colours)
{
    if (key.code != 0)
        return false;
    switch (key.scan) {
    case scan::insert: overwrite = overwrite == 1 ? 0 : 1; break;
    case scan::end: cursor_end(field); break;
    case scan::up: cursor_up(field); break;
    case scan::down: cursor_down(field); break;
    case scan::ctrl_left: word_left(field); break;
    case scan::ctrl_right: word_right(field); break;
    case scan::ctrl_end:
        clear_to_end(field);
        if (field.max >= notes_length)
            draw_notes(field, colours);
        else
            draw_field(field);
        break;
    case scan::f1: help(); break;
    default: return false;
    }
    return true;
}

// What a name field adds to the editor: which characters may be typed, all in upper case.
using char_test = bool (*)(int ch);

// Typed characters the field does not take are dropped before they reach the editor.
bool refused(field_key key, char_test allowed)
{
    return allowed != nullptr && key.code >= 32 && !allowed(key.code);
}

void handle_key(edit_field& field, field_key key, field_colours colours, char_test allowed)
{
    if (own_key(field, key, colours) || refused(key, allowed))
        return;
    // Upper case at position 0 always; state codes are all capitals when overwriting; names
    // are capitals throughout. Record text takes accented letters; a name, which becomes a
    // file name, does not.
    typing_rules rules{overwrite == 1, true,
                       allowed != nullptr || (overwrite == 1 && field.max == 2),
                       allowed == nullptr};
    show_change(field, shared_key(field, key, rules), colours);
}

// Reads keys until Enter or Esc. A name field takes Enter only when it starts with a character,
// since a name ends at its first blank.
int edit(edit_field& field, field_colours colours, char_test allowed)
{
    for (;;) {
        status(indicator_column, 7, overwrite == 1 ? overwrite_indicator : insert_indicator);
        field_key key = read_field_key();
        if (key.code == key_esc)
            return 1;
        if (key.code == key_enter && (allowed == nullptr || field.text[0] != ' '))
            return 0;
        handle_key(field, key, colours, allowed);
        place_cursor(field);
    }
}
}  // namespace

int entry(char* input, int max, int line, int fg, int bg, int is_new)
{
    int caller_help = help_scr;
    edit_field field = begin_field(input, max, line, fg, bg, is_new);
    int result = edit(field, {fg, bg}, nullptr);
    help_scr = caller_help;
    return result;
}

int entry_name(char* input, int max, int fg, int bg, int first, bool (*allowed)(int ch))
{
    int caller_help = help_scr;
    edit_field field = begin_field(input, max, max, fg, bg, 1);
    handle_key(field, {first, 0}, {fg, bg}, allowed);
    place_cursor(field);
    int result = edit(field, {fg, bg}, allowed);
    help_scr = caller_help;
    return result;
}

void display_notes(int max, int line, int fg, int bg)
{
    text_info console = get_text_info();
    int col = console.winleft + console.curx - 1, row = console.wintop + console.cury - 1;
    auto attr = static_cast<unsigned char>(bg * 16 + fg);
    int cells = 3 * line;
    if (cells > max)
        cells = max;
    if (cells > static_cast<int>(sizeof record.notes) - 1)
        cells = static_cast<int>(sizeof record.notes) - 1;
    for (int k = 0; k < cells; ++k)
        put_cell(col + k % line, row + k / line, static_cast<unsigned char>(record.notes[k]), attr);
}

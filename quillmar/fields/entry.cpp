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
}  // namespace

int entry(char* input, int max, int line, int fg, int bg, int is_new)
{
    int caller_help = help_scr;
    edit_field field = begin_field(input, max, line, fg, bg, is_new);
    field_colours colours{fg, bg};
    field_key key{};
    do {
        status(indicator_column, 7, overwrite == 1 ? overwrite_indicator : insert_indicator);
        key = read_field_key();
        if (!own_key(field, key, colours)) {
            // Upper case at position 0 always; state codes are all capitals when overwriting.
            // Everything this editor types is record text, so accented letters go in.
            typing_rules rules{overwrite == 1, true, overwrite == 1 && max == 2, true};
            show_change(field, shared_key(field, key, rules), colours);
        }
        place_cursor(field);
    } while (key.code != key_enter && key.code != key_esc);
    help_scr = caller_help;
    return key.code == key_esc ? 1 : 0;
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

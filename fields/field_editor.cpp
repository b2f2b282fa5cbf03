#include "fields/field_editor.h"

#include <cstring>

#include "core/text.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "platform/video.h"
#include "pop/status.h"

namespace {
char capital(int ch) { return static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch); }

// A caller's text that ends early is padded, so that no edit ever meets a NUL before `max`.
void pad_to_length(char* text, int max)
{
    int k = 0;
    while (k < max && text[k] != '\0')
        ++k;
    std::memset(text + k, ' ', static_cast<std::size_t>(max - k));
    text[max] = '\0';
}

// Pulls positions from+1 .. max-1 one place left onto from and a blank in at the end.
void close_gap(edit_field& field, int from)
{
    if (from < field.max - 1)
        std::memmove(field.text + from, field.text + from + 1,
                     static_cast<std::size_t>(field.max - 1 - from));
    field.text[field.max - 1] = ' ';
}
}  // namespace

field_key read_field_key()
{
    field_key key{get_key(), 0};
    if (key.code == 0)
        key.scan = get_key();
    return key;
}

edit_field begin_field(char* input, int max, int line, int fg, int bg, int is_new)
{
    set_text_color(fg);
    set_text_background(bg);
    edit_field field{
        input, max, line, wherex(), wherey(), static_cast<unsigned char>(current_attr()), 0};
    if (is_new == 1) {
        std::memset(input, ' ', static_cast<std::size_t>(max));
        input[max] = '\0';
        if (!multi_line(field))
            draw_field(field);
    } else {
        pad_to_length(input, max);
    }
    gotoxy(field.left, field.top);
    return field;
}

bool multi_line(const edit_field& field) { return field.max > field.line; }

void draw_cells(int left, int top, const char* text, int count, unsigned char attr)
{
    text_info console = get_text_info();
    int col = console.winleft + left - 1, row = console.wintop + top - 1;
    for (int k = 0; k < count; ++k)
        put_cell(col + k, row, static_cast<unsigned char>(text[k]), attr);
}

void draw_field(const edit_field& field)
{
    for (int row = 0; row * field.line < field.max; ++row) {
        int first = row * field.line;
        int count = field.max - first < field.line ? field.max - first : field.line;
        draw_cells(field.left, field.top + row, field.text + first, count, field.attr);
    }
}

void place_cursor(const edit_field& field)
{
    if (field.i >= field.max) {
        hide();
        return;
    }
    gotoxy(field.left + field.i % field.line, field.top + field.i / field.line);
}

field_change type_char(edit_field& field, int ch, const typing_rules& rules)
{
    bool printable = (ch >= 32 && ch <= 126) || (rules.code_page && ch >= 128 && ch <= 254);
    if (!printable || field.i >= field.max)
        return field_change::none;
    char typed = rules.capital_all || (rules.capital_first && field.i == 0) ? capital(ch)
                                                                            : static_cast<char>(ch);
    if (rules.replace) {
        field.text[field.i++] = typed;
        return field_change::cell;
    }
    std::memmove(field.text + field.i + 1, field.text + field.i,
                 static_cast<std::size_t>(field.max - 1 - field.i));
    field.text[field.i++] = typed;
    return field_change::text;
}

field_change backspace(edit_field& field)
{
    if (field.i == 0)
        return field_change::none;
    --field.i;
    close_gap(field, field.i);
    return field_change::text;
}

// Past the end there is nothing under the cursor, yet the rule still pulls a blank in at the
// end: the last character goes.
field_change delete_char(edit_field& field)
{
    close_gap(field, field.i < field.max ? field.i : field.max - 1);
    return field_change::text;
}

field_change clear_to_end(edit_field& field)
{
    if (field.i < field.max)
        std::memset(field.text + field.i, ' ', static_cast<std::size_t>(field.max - field.i));
    return field_change::text;
}

void cursor_home(edit_field& field) { field.i = 0; }

void cursor_end(edit_field& field)
{
    int end = find_end(field.text);
    field.i = end < field.max ? end : field.max;
}

void cursor_left(edit_field& field)
{
    if (field.i > 0)
        --field.i;
}

// Right never reaches the park position: only typing the last character gets there.
void cursor_right(edit_field& field)
{
    if (field.i < field.max - 1)
        ++field.i;
}

void cursor_up(edit_field& field)
{
    if (multi_line(field) && field.i >= field.line)
        field.i -= field.line;
}

void cursor_down(edit_field& field)
{
    if (multi_line(field) && field.i + field.line < field.max)
        field.i += field.line;
}

// Back over blanks, then over the word; a word that starts at position 0 is only found by
// reaching 0, so a leading blank hides the first word's start.
void word_left(edit_field& field)
{
    if (field.i == 0)
        return;
    int x = field.i - 1;
    while (x > 0 && field.text[x] == ' ')
        --x;
    while (x > 0 && field.text[x] != ' ')
        --x;
    field.i = x == 0 ? 0 : x + 1;
}

// Over the rest of the word, then over blanks; running off the end lands after the last word.
void word_right(edit_field& field)
{
    int x = field.i;
    while (x < field.max && field.text[x] != ' ')
        ++x;
    while (x < field.max && field.text[x] == ' ')
        ++x;
    field.i = x;
    if (field.i == field.max)
        cursor_end(field);
}

field_change shared_key(edit_field& field, field_key key, const typing_rules& rules)
{
    if (key.code == key_backspace)
        return backspace(field);
    if (key.code != 0)
        return type_char(field, key.code, rules);
    switch (key.scan) {
    case scan::del: return delete_char(field);
    case scan::home: cursor_home(field); break;
    case scan::left: cursor_left(field); break;
    case scan::right: cursor_right(field); break;
    default: break;
    }
    return field_change::none;
}

/*
 * Runs one edit field until Enter or Esc, passing each key to the shared field code and redrawing
 * only when the text changed. Edits land in the caller's buffer at once, so after Esc the caller
 * must restore the old value itself.
 */
#include "setup/entry.h"

#include "fields/field_editor.h"

int setup_entry(char* input, int max, int line, int fg, int bg, int is_new)
{
    edit_field field = begin_field(input, max, line, fg, bg, is_new);
    constexpr typing_rules always_insert{false, false, false};
    field_key key{};
    do {
        key = read_field_key();
        // Only single-row fields are drawn again; setup has no other kind.
        if (shared_key(field, key, always_insert) == field_change::text && !multi_line(field))
            draw_field(field);
        place_cursor(field);
    } while (key.code != key_enter && key.code != key_esc);
    return key.code == key_esc ? 1 : 0;
}

/*
 * Edits a phone number on the screen, either digit by digit inside a fixed template or as plain
 * text in the shared line editor. enter_phone copies the caller's text into a working buffer and
 * sets the help page; edit_phone picks the way from that text, the override and the first key;
 * type_digits then walks the digit positions. The caller's text is written only by accept, so Esc
 * during digit typing leaves the old number, while free_form accepts whatever the result.
 */
#include "quillmar/fields/phone.h"

#include <cstring>

#include "fields/field_editor.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "quillmar/fields/entry.h"
#include "quillmar/help.h"
#include "quillmar/state.h"

namespace {
constexpr char phone_template[] = "(   )    -    ";
constexpr int phone_length = 14;
constexpr int phone_help = 16;

// Where the digits go, in the order they are typed: area code, exchange, line number.
constexpr int digit_order[] = {1, 2, 3, 6, 7, 8, 10, 11, 12, 13};
constexpr int digit_count = sizeof digit_order / sizeof digit_order[0];
// An index in digit_order, not a cell: digit_order[3] is cell 6, the first digit after the area
// code, where typing continues after Tab.
constexpr int exchange_step = 3;

struct phone_field {
    char* phone;
    int is_new;
    char w[phone_length + 1];  // the number being typed; `phone` gets it only when accepted
    int x, y;                  // the field's first cell

    void show() const
    {
        draw_cells(x, y, w, phone_length, static_cast<unsigned char>(current_attr()));
    }
    void accept() const { std::memcpy(phone, w, sizeof w); }
    // Looks at the punctuation alone, so a number with blanks among its digits still counts as
    // fitting.
    bool has_template() const { return w[0] == '(' && w[4] == ')' && w[9] == '-'; }

    // Touches only cells 0 to 4 and cell 9, so the other digits of an existing number stay when
    // Tab replaces its area code.
    void fill_area_code()
    {
        std::memcpy(w + 1, default_area_code, 3);
        w[0] = '(';
        w[4] = ')';
        w[9] = '-';
    }

    int free_form()
    {
        gotoxy(x, y);
        int result = entry(w, phone_length, phone_length, 10, 0, is_new);
        accept();
        return result;
    }
};

bool is_f1(field_key key) { return key.code == 0 && key.scan == scan::f1; }
bool is_alt_o(field_key key) { return key.code == 0 && key.scan == scan::alt_o; }

// Waits at each digit position in turn from `step` on. `key`, when given, is already read and
// is the first one taken at that position.
int type_digits(phone_field& field, int step, const field_key* key)
{
    for (;;) {
        field_key next{};
        if (key != nullptr) {
            next = *key;
            key = nullptr;
        } else {
            gotoxy(field.x + digit_order[step], field.y);
            next = read_field_key();
        }
        // The first digit must be 2 to 9; a 0 or 1 there matches no branch, and the loop simply
        // waits for another key.
        char lowest = step == 0 ? '2' : '0';
        if (next.code >= lowest && next.code <= '9') {
            field.w[digit_order[step]] = static_cast<char>(next.code);
            field.show();
            // The digit in cell 13 is step 9, so storing it makes step 10 and accepts the number
            // without Enter.
            if (++step == digit_count) {
                field.accept();
                return 0;
            }
        } else if (next.code == key_esc) {
            return 1;
        } else if (next.code == key_enter) {
            // A new number is either complete or given up; a changed one keeps the old digits
            // not yet reached.
            if (field.is_new == 0) {
                field.accept();
                return 0;
            }
        } else if (next.code == key_backspace && step > 0) {
            field.w[digit_order[--step]] = ' ';
            field.show();
        } else if (is_f1(next)) {
            help();
        } else if (step == 0 && next.code == key_tab) {
            field.fill_area_code();
            field.show();
            step = exchange_step;
        } else if (step == 0 && is_alt_o(next)) {
            return field.free_form();
        }
    }
}

int edit_phone(phone_field& field)
{
    if (field.w[0] == ' ')
        field.is_new = 1;
    if (field.is_new == 1) {
        std::memset(field.w, ' ', phone_length);
        field.w[phone_length] = '\0';
    }
    if ((field.is_new == 0 && !field.has_template()) || global_phone_override == 1)
        return field.free_form();

    field_key key = read_field_key();
    if (is_f1(key)) {
        help();
        key = read_field_key();
    }
    if (key.code == key_enter) {
        // Tested before the template goes in, so an empty new number is stored as 14 blanks and
        // not as bare punctuation.
        if (field.is_new == 1)
            field.accept();
        return 0;
    }
    if (field.is_new == 1)
        std::memcpy(field.w, phone_template, sizeof field.w);
    if (key.code == key_tab) {
        field.fill_area_code();
        field.show();
        return type_digits(field, exchange_step, nullptr);
    }
    if (key.code == key_esc)
        return 1;
    if (is_alt_o(key))
        return field.free_form();
    field.show();
    gotoxy(field.x, field.y);
    // The key already read is passed on, since it may be the first digit.
    return type_digits(field, 0, &key);
}
}  // namespace

int enter_phone(char* phone, int is_new)
{
    int caller_help = help_scr;
    help_scr = phone_help;
    phone_field field{phone, is_new, {}, wherex(), wherey()};
    std::memcpy(field.w, phone, sizeof field.w);
    field.w[phone_length] = '\0';
    int result = edit_phone(field);
    help_scr = caller_help;
    return result;
}

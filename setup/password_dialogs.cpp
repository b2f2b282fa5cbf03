/*
 * Runs the two password dialogs, each in a pop-up window that is closed on every way out. Typed
 * characters go into a blank-padded buffer, the buffer is digested, and the digest is either
 * stored in `password` or compared with it. Setting a new password stores the first entry's
 * digest, then confirms it with the same three tries that check an existing one.
 */
#include "setup/password_dialogs.h"

#include <cstring>

#include <string.h>

#include "core/password.h"
#include "platform/console.h"
#include "pop/pop.h"
#include "setup/state.h"

namespace {
// The typed characters, blank-padded to the password's length; wiped once digested.
struct typed_password {
    char text[password_length + 1];
    // An ordinary memset on an object about to die may be optimised away; explicit_bzero is not.
    ~typed_password() { explicit_bzero(text, sizeof text); }
};

void draw_dialog(const char* title, const char* prompt)
{
    set_attr(0x70);
    clrscr();
    set_attr(0x77);
    putch(' ');
    set_text_color(0);
    cputs(title);
    set_text_color(14);
    for (int i = 0; i < 25; ++i)
        putch(0xC4);
    set_text_color(15);
    cputs(prompt);
}

void blank_entry_area()
{
    gotoxy(4, 7);
    set_attr(0x77);
    for (int i = 0; i < 25; ++i)
        putch(' ');
    set_attr(0x74);
    gotoxy(4, 7);
}

// Reads a password up to Enter or its 20th character, each shown as "*". False on Esc.
bool read_password(typed_password& typed)
{
    // Refilling the buffer here lets three_tries use one object for all attempts, with nothing
    // left from a longer earlier try. Because of the padding, "abc" and "abc" followed by a blank
    // give the same digest.
    std::memset(typed.text, ' ', password_length);
    typed.text[password_length] = '\0';
    blank_entry_area();
    int count = 0;
    while (count < password_length) {
        int key;
        read_scan(key);
        if (key == 0)
            continue;
        if (key == 13)
            break;
        if (key == 27)
            return false;
        if (key == 8) {
            if (count > 0) {
                // After three characters the cursor is at column 7; Backspace blanks text[2] and
                // the star at column 6, and the next key lands there.
                typed.text[--count] = ' ';
                gotoxy(4 + count, 7);
                set_attr(0x77);
                putch(' ');
                set_attr(0x74);
                gotoxy(4 + count, 7);
            }
            continue;
        }
        typed.text[count++] = static_cast<char>(key);
        putch('*');
    }
    return true;
}

bool matches_password(const typed_password& typed)
{
    unsigned char digest[password_digest_length];
    password_digest(typed.text, digest);
    // A digest may contain zero bytes, so it is compared by length and not as a string.
    return std::memcmp(digest, password, password_digest_length) == 0;
}

int close_dialog(int result)
{
    clear_pop();
    gotoxy(1, 1);
    return result;
}

// Up to three tries, each compared with the stored digest. Esc ends them.
int three_tries()
{
    typed_password typed;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!read_password(typed))
            return 0;
        if (matches_password(typed))
            return 1;
    }
    return 0;
}
}  // namespace

int new_password()
{
    pop_up(27, 9, 25, 8, 7, 14, 2);
    draw_dialog("NEW PASSWORD --\n\r", "\n   Enter password now.");
    {
        typed_password typed;
        if (!read_password(typed))
            return close_dialog(0);
        password_digest(typed.text, password);
    }
    draw_dialog("NEW PASSWORD --\n\r", "\n    Re-enter password.");
    return close_dialog(three_tries());
}

int verify_password()
{
    pop_up(27, 9, 25, 8, 7, 14, 2);
    draw_dialog("SECURITY CHECK --\n\r", "\n   Enter password now.");
    // The argument is evaluated first, so the window stays open during the tries and closes once
    // their result is known.
    return close_dialog(three_tries());
}

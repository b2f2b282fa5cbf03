// setup's password dialogs, reached from the program options: switching the start-up password on
// takes a confirmed new one, switching it off takes the current one. Only digests are kept.
#include <cstring>
#include <string>

#include "core/password.h"
#include "setup/editors.h"
#include "setup_fixture.h"

namespace {
// The digest the start-up check compares: the text blank-padded to 20 characters.
std::string digest_of(const std::string& text)
{
    std::string typed = padded(text, password_length);
    unsigned char digest[password_digest_length];
    password_digest(typed.c_str(), digest);
    // The length is given because a digest may contain zero bytes, at which a plain C string would
    // end.
    return {reinterpret_cast<const char*>(digest), sizeof digest};
}

std::string stored_digest() { return {reinterpret_cast<const char*>(password), sizeof password}; }

// Five steps down reach the password item in the options, and the blank at the end switches it,
// which opens the dialog. The keys typed after this string go to the dialog.
constexpr const char* to_password_item = "{Down}{Down}{Down}{Down}{Down} ";
constexpr int value_row = 14;  // window row 10

// Runs the options screen with a known digest in place. The item's current state decides the
// dialog: from off it asks for a new password and its confirmation, from on it asks for the
// current one. Tests store the digest after next_case(), which resets the state, and look at the
// item before the last {Esc} closes the options.
class password_test : public setup_test {
protected:
    void store_password(const std::string& text)
    {
        std::string digest = digest_of(text);
        std::memcpy(password, digest.data(), sizeof password);
    }
};

TEST_F(password_test, switching_on_takes_a_confirmed_password)
{
    struct row {
        const char* name;
        const char* keys;  // in the dialog
        int password_on;
        const char* shown;
        // A password text, to be passed through the helper of the same name before it is compared.
        const char* digest_of;  // the stored digest afterwards; nullptr: as before
    };
    // The first entry replaces the digest at once, before it is confirmed. Three mismatches or
    // {Esc} at the confirmation therefore leave the password off but "secret" stored; only {Esc}
    // at the first entry keeps "old". The confirmation has three tries: a and b fail in the second
    // row and "secret" still passes.
    const row rows[] = {
        {"confirmed at once", "secret{Enter}secret{Enter}", 1, "YES", "secret"},
        {"confirmed at the third try", "secret{Enter}a{Enter}b{Enter}secret{Enter}", 1, "YES",
         "secret"},
        {"three mismatches leave it off", "secret{Enter}a{Enter}b{Enter}c{Enter}", 0, "NO ",
         "secret"},
        {"case counts", "Secret{Enter}secret{Enter}secreT{Enter}SECRET{Enter}", 0, "NO ", "Secret"},
        {"Esc at the first entry", "sec{Esc}", 0, "NO ", nullptr},
        {"Esc at the confirmation", "secret{Enter}sec{Esc}", 0, "NO ", "secret"},
        {"20 characters end the entry without Enter", "abcdefghijklmnopqrstabcdefghijklmnopqrst", 1,
         "YES", "abcdefghijklmnopqrst"},
        {"Backspace takes back the last character", "secrex{BS}t{Enter}secret{Enter}", 1, "YES",
         "secret"},
        {"Enter alone is the blank password", "{Enter}{Enter}", 1, "YES", ""},
        {"extended keys are no characters", "se{Left}{F1}cret{Enter}secret{Enter}", 1, "YES",
         "secret"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        next_case();
        // A digest that no row types, so an untouched one can be told from a replaced one.
        store_password("old");
        type(to_password_item);
        type(r.keys);
        at_next_key([&] {
            EXPECT_EQ(pop_num, 1) << "the dialog is closed";
            EXPECT_EQ(text_at(36, value_row, 3), r.shown);
            EXPECT_EQ(wherex(), 1);
            EXPECT_EQ(wherey(), 1);
        });
        // play() itself checks that the keys were all read and none were wanting, which also
        // catches a dialog that closes a try too early or too late.
        play("{Esc}", options);
        EXPECT_EQ(password_on, r.password_on);
        EXPECT_EQ(stored_digest(), digest_of(r.digest_of ? r.digest_of : "old"));
    }
}

TEST_F(password_test, switching_off_needs_the_current_password)
{
    struct row {
        const char* name;
        const char* keys;
        int password_on;
        const char* shown;
    };
    const row rows[] = {
        {"the right password", "secret{Enter}", 0, "NO "},
        {"right at the third try", "a{Enter}b{Enter}secret{Enter}", 0, "NO "},
        {"three wrong tries leave it on", "a{Enter}b{Enter}c{Enter}", 1, "YES"},
        {"Esc leaves it on", "sec{Esc}", 1, "YES"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        next_case();
        // Has to follow next_case(), which sets the flag to 0; with 0 the same keys would open the
        // dialog for a new password.
        password_on = 1;
        store_password("secret");
        type(to_password_item);
        type(r.keys);
        at_next_key([&] {
            EXPECT_EQ(pop_num, 1);
            EXPECT_EQ(text_at(36, value_row, 3), r.shown);
        });
        play("{Esc}", options);
        EXPECT_EQ(password_on, r.password_on);
        EXPECT_EQ(stored_digest(), digest_of("secret")) << "checking never changes the digest";
    }
}

TEST_F(password_test, the_dialogs_show_stars_and_never_the_password)
{
    // The dialog's text area starts at screen column 27, row 9; the entry at its column 4, row 7.
    type(to_password_item);
    at_next_key([&] {
        EXPECT_EQ(pop_num, 2);
        EXPECT_EQ(text_at(28, 9, 15), "NEW PASSWORD --");
        EXPECT_EQ(attr_at(28, 9), 0x70);
        EXPECT_EQ(cell_char(27, 10), 0xC4);
        EXPECT_EQ(cell_char(51, 10), 0xC4);
        EXPECT_EQ(text_at(27, 12, 22), "   Enter password now.");
        EXPECT_EQ(attr_at(30, 12), 0x7F);
    });
    // Three stars fill columns 30 to 32. Column 33 is checked for 0x77, grey on grey, so the rest
    // of the entry line stays invisible.
    type("pw1");
    at_next_key([&] {
        EXPECT_EQ(text_at(30, 15, 4), "*** ");
        EXPECT_EQ(attr_at(30, 15), 0x74);
        EXPECT_EQ(attr_at(33, 15), 0x77);
    });
    type("{BS}");
    at_next_key([&] { EXPECT_EQ(text_at(30, 15, 3), "** "); });
    // After the {BS} only "pw" is left, so this 1 completes "pw1" again and the confirmation below
    // can match.
    type("1{Enter}");
    at_next_key([&] {
        EXPECT_EQ(text_at(27, 12, 22), "    Re-enter password.");
        EXPECT_EQ(text_at(30, 15, 3), "   ") << "the entry starts blank again";
    });
    type("pw1{Enter}");
    play("{Esc}", options);
    EXPECT_EQ(password_on, 1);

    // The second half looks at the other dialog, so it needs a new script and closed windows.
    next_case();
    password_on = 1;
    type(to_password_item);
    at_next_key([&] {
        EXPECT_EQ(text_at(28, 9, 17), "SECURITY CHECK --");
        EXPECT_EQ(text_at(27, 12, 22), "   Enter password now.");
    });
    type("x{Enter}");
    at_next_key([&] { EXPECT_EQ(text_at(30, 15, 3), "   ") << "each try starts blank"; });
    // The first {Esc} gives up the check after its one wrong try, the second leaves the options.
    play("{Esc}{Esc}", options);
}
}  // namespace

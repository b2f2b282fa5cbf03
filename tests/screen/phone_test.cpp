// The phone template and its way out to free-form editing, driven by scripted keys.
#include "quillmar/fields/phone.h"

#include <cstring>
#include <string>

#include "field_fixture.h"
#include "quillmar/state.h"
#include "screen_fixture.h"

namespace {
// Feeds key scripts to enter_phone() and checks its result, the buffer, the screen, the cursor and
// the help page. edit() draws the old number, adds the script behind whatever the test has already
// queued and runs the editor until it returns or the keys run out. A result of 0 means the number
// was accepted, 1 that Esc ended the editing, and -1 that the editor was still waiting for a key.
// The field is 14 cells wide, with digits at indexes 1 to 3, 6 to 8 and 10 to 13 of the template.
constexpr int left = 11, top = 6;
// Must differ from 16, the page shown during phone entry, or a help page that was not put back
// would go unnoticed.
constexpr int caller_help = 14;

class phone_test : public screen_test {
protected:
    void SetUp() override
    {
        screen_test::SetUp();
        drive.make_default_layout();
        std::strcpy(help_file, drive.path("quillmar/quillmar.hlp").c_str());
        // Three digits and the terminating null, four bytes in all. Tab puts them into the
        // template.
        std::memcpy(default_area_code, "415", 4);
        help_scr = caller_help;
    }

    // The caller has drawn the old number and put the cursor on the field.
    int edit(field_buffer& phone, const std::string& script, int is_new)
    {
        show_at(left, top, phone.value(), 0x0A);
        type_keys(keys, script);
        // Keeps this value when the script runs out before the editor returns.
        int result = -1;
        run_editor(
            keys, [&] { return enter_phone(phone.text, is_new); }, result);
        return result;
    }
};

constexpr const char* blank = "              ";
constexpr const char* number = "(212) 555-1234";

TEST_F(phone_test, template_and_free_form)
{
    struct row {
        const char* name;
        const char* start;
        int is_new;
        int override_on;
        const char* keys;
        int result;
        const char* phone;
        // Separate from phone because the two can differ: after 2125 and Esc the buffer is still
        // blank, but the screen keeps the digits typed.
        const char* shown;
    };
    // A new number ends by itself at its tenth digit and takes Enter only before the first; an
    // existing one takes Enter anywhere. Backspace steps to the previous digit position and blanks
    // it: after 212 the cursor is at index 6, goes back over the bracket and blank to index 3, and
    // a 9 there gives 219. Free-form editing works on the buffer itself, so its edits survive Esc,
    // while the template leaves the old number alone.
    const row rows[] = {
        {"new: enter at once leaves blanks", number, 1, 0, "{Enter}", 0, blank, number},
        {"new: ten digits complete it without enter", blank, 1, 0, "2125551234", 0, number, number},
        {"new: a first digit 1 or 0 is ignored", blank, 1, 0, "102125551234", 0, number, number},
        {"new: later digits may be 0 and 1", blank, 1, 0, "2010101010", 0, "(201) 010-1010",
         "(201) 010-1010"},
        {"new: letters are ignored", blank, 1, 0, "2a1b2c5551234", 0, number, number},
        {"new: tab first gives the default area code", blank, 1, 0, "{Tab}5551234", 0,
         "(415) 555-1234", "(415) 555-1234"},
        {"new: tab at the first digit after an ignored key", blank, 1, 0, "x{Tab}5551234", 0,
         "(415) 555-1234", "(415) 555-1234"},
        {"new: tab only at the first digit", blank, 1, 0, "2{Tab}125551234", 0, number, number},
        {"new: enter in the middle is ignored", blank, 1, 0, "212{Enter}5551234", 0, number,
         number},
        {"a number starting with a blank is new", blank, 0, 0, "212{Enter}5551234", 0, number,
         number},
        {"new: esc gives up", blank, 1, 0, "2125{Esc}", 1, blank, "(212) 5  -    "},
        {"new: backspace at position 6 blanks index 3", blank, 1, 0, "212{BS}95551234", 0,
         "(219) 555-1234", "(219) 555-1234"},
        {"new: backspace goes back across the dash", blank, 1, 0, "212555{BS}{BS}881234", 0,
         "(212) 588-1234", "(212) 588-1234"},
        {"new: backspace at the first digit is ignored", blank, 1, 0, "{BS}2125551234", 0, number,
         number},
        {"existing: a digit and enter", number, 0, 0, "3{Enter}", 0, "(312) 555-1234",
         "(312) 555-1234"},
        {"existing: enter at once leaves it", number, 0, 0, "{Enter}", 0, number, number},
        {"existing: tab replaces the area code only", number, 0, 0, "{Tab}{Enter}", 0,
         "(415) 555-1234", "(415) 555-1234"},
        {"existing: backspace blanks what it passes", number, 0, 0, "2125{BS}{Enter}", 0,
         "(212)  55-1234", "(212)  55-1234"},
        {"existing: esc leaves it", number, 0, 0, "99{Esc}", 1, number, "(992) 555-1234"},
        {"existing without the template is edited free-form", "555-1234", 0, 0, "{End}9{Enter}", 0,
         "555-12349     ", "555-12349     "},
        {"override: an existing number free-form", number, 0, 1, "{Home}{Del}{Enter}", 0,
         "212) 555-1234 ", "212) 555-1234 "},
        {"override: a new number free-form", blank, 1, 1, "abc{Enter}", 0, "Abc           ",
         "Abc           "},
        {"free-form esc still keeps the edits", number, 0, 1, "{Home}{Del}{Esc}", 1,
         "212) 555-1234 ", "212) 555-1234 "},
        {"alt-o first goes free-form", number, 0, 0, "{AltO}{Home}{Del}{Enter}", 0,
         "212) 555-1234 ", "212) 555-1234 "},
        {"alt-o at the first digit of a new number", blank, 1, 0, "x{AltO}ab{Enter}", 0,
         "Ab            ", "Ab            "},
        {"alt-o after the first digit is ignored", blank, 1, 0, "2{AltO}125551234", 0, number,
         number},
        {"f1 first, then the number", blank, 1, 0, "{F1}{Esc}2125551234", 0, number, number},
        {"f1 while typing", blank, 1, 0, "212{F1}{Esc}5551234", 0, number, number},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // A global, so it is set for every row; otherwise the free-form rows would switch those
        // after them.
        global_phone_override = r.override_on;
        field_buffer phone(r.start, 14);
        EXPECT_EQ(edit(phone, r.keys, r.is_new), r.result);
        EXPECT_EQ(phone.value(), r.phone);
        EXPECT_TRUE(phone.intact());
        EXPECT_EQ(text_at(left, top, 14), r.shown);
        EXPECT_EQ(help_scr, caller_help);
        // A key left over would mean that the editor ended too early.
        EXPECT_FALSE(keys.keys_left());
    }
}

TEST_F(phone_test, the_cursor_waits_on_the_digit_position)
{
    struct row {
        const char* keys;
        int column;  // from the field's first cell
    };
    // After the third digit the cursor jumps the bracket and blank from 3 to 6, after the sixth
    // the dash from 8 to 10. Tab fills the area code and so also lands on 6, and an ignored letter
    // leaves the cursor on the first digit.
    const row rows[] = {
        {"2", 2}, {"212", 6}, {"212555", 10}, {"212{BS}", 3}, {"{Tab}", 6}, {"x", 1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.keys);
        field_buffer phone(blank, 14);
        // None of the scripts finishes the number, so the cursor is read where the editor still
        // waits.
        EXPECT_EQ(edit(phone, r.keys, 1), -1);
        EXPECT_EQ(wherex(), left + r.column);
        EXPECT_EQ(wherey(), top);
        EXPECT_EQ(phone.value(), blank);  // nothing is written until the number is accepted
    }
}

TEST_F(phone_test, the_template_is_shown_on_the_first_key_and_redrawn_as_digits_come)
{
    field_buffer phone(blank, 14);
    // Queued before edit() adds its Esc, so each check sees the screen between two keys.
    keys.key('2');
    keys.then([&] { EXPECT_EQ(text_at(left, top, 14), "(2  )    -    "); });
    keys.key('1');
    keys.then([&] { EXPECT_EQ(text_at(left, top, 14), "(21 )    -    "); });
    // Backspace: with 21 typed the cursor is at index 3, so index 2 is blanked and the 2 stays.
    keys.key(8);
    keys.then([&] { EXPECT_EQ(text_at(left, top, 14), "(2  )    -    "); });
    EXPECT_EQ(edit(phone, "{Esc}", 1), 1);
    EXPECT_EQ(phone.value(), blank);
}

TEST_F(phone_test, help_is_the_phone_page_while_typing_and_the_callers_afterwards)
{
    struct row {
        const char* name;
        int override_on;
        const char* before_f1;
    };
    // Both ways of editing must lead to the same help page.
    const row rows[] = {
        {"template", 0, "21"},
        {"free-form", 1, "ab"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        global_phone_override = r.override_on;
        field_buffer phone(blank, 14);
        type_keys(keys, r.before_f1);
        keys.ext(scan::f1);
        // Runs while the help is open and waiting for its key.
        keys.then([&] {
            EXPECT_EQ(help_scr, 16);
            EXPECT_EQ(text_at(1, 25, 15), " Esc Exit Help ");
        });
        // The first Esc closes the help, the second gives up the editing, which makes the result
        // 1.
        EXPECT_EQ(edit(phone, "{Esc}{Esc}", 1), 1);
        EXPECT_EQ(help_scr, caller_help);
    }
}
}  // namespace

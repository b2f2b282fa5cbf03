// The contact browser on scripted keys: the form's cells for a known contact, stepping, the pick
// list, editing in place and by re-placement, the refused company, deleting with and without the
// confirmation, and the family whose last contact goes.
#include "quillmar/screens/browser.h"

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/video.h"
#include "quillmar/menu.h"
#include "tests/screen/contact_fixture.h"

namespace {
using names = std::vector<std::string>;

// A test queues its whole script first with press() and keys.then(), and nothing happens until
// play() runs the browser. Checks inside then() run at their place in the script, while the
// browser is still on screen; checks after play() see the files and variables it left behind. The
// lambdas capture locals by reference, so those locals must live until play() returns.
class browser_test : public contact_family {
protected:
    // The contact file holds these contacts, made by contact(), in this order.
    void expect_contacts(const names& companies) const
    {
        // The expected file is the whole records laid end to end, so a changed byte in a field no
        // test looks at still fails here. The company names are compared separately, which makes a
        // wrong order or a missing contact readable in the failure.
        std::string expected;
        for (const std::string& company : companies)
            expected += bytes_of(contact(company));
        EXPECT_EQ(stored_companies(), companies);
        EXPECT_EQ(contact_bytes(), expected);
    }
    void expect_list(const names& companies) const
    {
        // One list line per company, in the order given, must make up the list exactly: a stale,
        // missing or misplaced entry changes the bytes.
        std::string expected;
        for (const std::string& company : companies)
            expected += list_line(company);
        EXPECT_EQ(list_bytes(), expected);
    }

    // Fields after the company, in the order of the form.
    static constexpr int fields_after_company = 13;
};

// A contact with a value in every field, each different from the others.
profile known_contact()
{
    profile p;
    put_text(p.company, sizeof p.company, "Acme Tools");
    put_text(p.street, sizeof p.street, "14 Harbor Road");
    put_text(p.city, sizeof p.city, "Portland");
    put_text(p.state, sizeof p.state, "ME");
    put_text(p.zip, sizeof p.zip, "04101");
    put_text(p.phone, sizeof p.phone, "(207) 555-0142");
    put_text(p.contact, sizeof p.contact, "Dana Price");
    put_text(p.direct, sizeof p.direct, "(207) 555-0143");
    put_text(p.fax, sizeof p.fax, "(207) 555-0144");
    // The date fields hold the date, a blank and the weekday, twelve characters in all, and the
    // weekdays here agree with the calendar.
    put_text(p.initial, sizeof p.initial, "01/02/95 Mon");
    put_text(p.written, sizeof p.written, "02/03/95 Fri");
    put_text(p.next, sizeof p.next, "03/04/95 Sat");
    put_text(p.last, sizeof p.last, "12/31/99 Fri");
    // The notes are one field shown as three rows of 49. Padding the first two sentences to 49
    // puts the second at offset 49 and the third at offset 98, so each one starts a row of its
    // own.
    put_text(p.notes, sizeof p.notes,
             padded("Prefers calls before noon.", 49) + padded("Pays by cheque.", 49) +
                 "Ask for the spring catalogue.");
    return p;
}

// The known contact stands second of three, so the counter must read 2/3 and a browser that
// ignored the starting position would show another company.
TEST_F(browser_test, shows_a_known_contact_in_its_cells_and_colours)
{
    profile known = known_contact();
    given({contact("Able"), known, contact("Zeta")}, 2);
    // form_text and form_attr take positions inside the window, while text_at, attr_at and
    // cell_char take positions on the 80 by 25 screen. In an attribute the high four bits are the
    // background and the low four the letter colour: 0x7E is 14, yellow, on 7, light grey.
    keys.then([&] {
        // Frame, title and rule.
        EXPECT_EQ(static_cast<unsigned char>(cell_char(8, 3)), 0xC9) << "double frame";
        EXPECT_EQ(attr_at(8, 3), 0x7E) << "yellow on light grey";
        // 119 is 0x77, light grey on light grey: the blank before the title has no visible letter
        // colour.
        EXPECT_EQ(form_attr(1, 1), 119);
        EXPECT_EQ(form_text(2, 1, 20), "VIEW/EDIT CONTACTS -");
        EXPECT_EQ(form_attr(2, 1), 0x70);
        EXPECT_EQ(form_text(1, 2, 60), std::string(60, '\xC4'));
        EXPECT_EQ(form_attr(1, 2), 0x7E);
        EXPECT_EQ(form_attr(60, 2), 0x7E);

        expect_contact_labels();

        struct value {
            const char* name;
            int x, y;
            const char* text;
        };
        const value values[] = {
            {"company", 11, 4, known.company},  {"street", 11, 5, known.street},
            {"city", 11, 6, known.city},        {"state", 41, 6, known.state},
            {"zip", 50, 6, known.zip},          {"phone", 11, 7, known.phone},
            {"contact", 11, 9, known.contact},  {"direct", 11, 10, known.direct},
            {"fax", 41, 10, known.fax},         {"initial", 11, 12, known.initial},
            {"written", 41, 12, known.written}, {"next", 11, 13, known.next},
            {"last", 41, 13, known.last},
        };
        for (const value& v : values) {
            SCOPED_TRACE(v.name);
            // The length runs up to the field's NUL, so blanks that fill the field count too. The
            // first and the last cell are then checked for colour, which shows that the value is
            // drawn over its full width.
            const int width = static_cast<int>(std::string(v.text).size());
            EXPECT_EQ(form_text(v.x, v.y, width), v.text);
            EXPECT_EQ(form_attr(v.x, v.y), 0x78) << "dark grey on light grey";
            EXPECT_EQ(form_attr(v.x + width - 1, v.y), 0x78);
        }
        // 147 is 3 rows of 49. The text is taken by count, and row 2 of the loop, for example,
        // compares characters 98 to 146 with form row 17.
        const std::string notes(known.notes, 147);
        for (int row = 0; row < 3; ++row) {
            SCOPED_TRACE("notes row " + std::to_string(row + 1));
            EXPECT_EQ(form_text(11, 15 + row, 49), notes.substr(row * 49, 49));
            EXPECT_EQ(form_attr(11, 15 + row), 0x78);
            EXPECT_EQ(form_attr(59, 15 + row), 0x78);
        }

        EXPECT_EQ(form_text(2, 18, 5), "2/3  ");
        EXPECT_EQ(form_attr(2, 18), 0x75) << "magenta on light grey";

        // The key names are padded to 72 columns and "F1 Help " fills the last 8, which makes 80
        // and puts the F of F1 in column 73. The colour checks below follow from the same count: a
        // blank in 1, Esc in 2 to 4, Menu from 6, ALT-L in 12 to 16 and "ist" from 17.
        const std::string legend =
            padded(" Esc Menu  ALT-List  ALT-Call  ALT-Event  F4 Add  F8 Edit  F12 Del  ", 72) +
            "F1 Help ";
        EXPECT_EQ(text_at(1, 25, 80), legend);
        EXPECT_EQ(attr_at(1, 25), 0x77) << "the blank before the first colour switch";
        EXPECT_EQ(attr_at(2, 25), 0x74) << "Esc in red";
        EXPECT_EQ(attr_at(6, 25), 0x71) << "Menu in blue";
        EXPECT_EQ(attr_at(12, 25), 0x74) << "ALT-L in red";
        EXPECT_EQ(attr_at(17, 25), 0x71) << "ist in blue";
        EXPECT_EQ(attr_at(73, 25), 0x74);
        EXPECT_EQ(attr_at(76, 25), 0x71);

        EXPECT_TRUE(cursor_on(1, 1)) << "the cursor is parked";
        EXPECT_EQ(help_scr, 12);
    });
    press("{Esc}");
    play(edit_rec);
    // Windows are counted in pop_num, so 0 after the return means that the browser closed what it
    // opened.
    EXPECT_EQ(pop_num, 0);
}

// Moves stop at both ends of the family and do not wrap round, unlike the text search tested
// further down.
TEST_F(browser_test, stepping_keys_move_within_the_family)
{
    struct row {
        const char* what;
        uint32_t from;
        const char* keys;
        uint32_t to;
    };
    // The last row goes past the end on purpose: from 1 the keys lead to 2, 3, back to 2, 3, and
    // the final Down stays on 3. A key lost on the way would end on another contact.
    const row rows[] = {
        {"Up on the first stays", 1, "{Up}", 1},
        {"Left on the first stays", 1, "{Left}", 1},
        {"Down on the last stays", 3, "{Down}", 3},
        {"Right on the last stays", 3, "{Right}", 3},
        {"Down", 1, "{Down}", 2},
        {"Right", 2, "{Right}", 3},
        {"Up", 3, "{Up}", 2},
        {"Left", 2, "{Left}", 1},
        {"Home", 3, "{Home}", 1},
        {"End", 1, "{End}", 3},
        {"keys typed ahead all count", 1, "{Down}{Down}{Up}{Down}{Down}", 3},
    };
    const names family_names = {"Able", "Bell", "Dunn"};
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // A new value is assigned to the same object, so the script starts empty while the address
        // of the backend stays what it was. It has to come before the row's first press() or
        // then(), whose steps it would otherwise wipe out.
        keys = headless_backend{};
        given(family_names, r.from);
        press(r.keys);
        keys.then([&] {
            // Contacts are numbered from 1 and the vector from 0.
            const std::string& company = family_names[r.to - 1];
            EXPECT_EQ(current, r.to);
            EXPECT_EQ(shown_company(), company);
            EXPECT_EQ(counter(), std::to_string(r.to) + "/3");
            EXPECT_EQ(form_text(11, 6, 21), padded("City of " + company, 21))
                << "the lower fields show the same contact";
            EXPECT_EQ(form_text(11, 15, 49), padded("Notes on " + company, 49));
        });
        press("{Esc}");
        play(edit_rec);
        EXPECT_EQ(pop_num, 0);
    }
}

// Keeps the screen as it stood each time the program waited for a key.
class recording_backend : public headless_backend {
public:
    // Two bytes per cell, character and attribute, are copied before the call is passed on. The
    // copy is needed because the program goes on drawing into the same video memory.
    void present(const unsigned char* cells, int col, int row) override
    {
        screens.emplace_back(reinterpret_cast<const char*>(cells), screen_cells * 2);
        headless_backend::present(cells, col, row);
    }
    std::vector<std::string> screens;
};

// While another key is already waiting, the browser skips the city and the rows below it; they
// catch up at the first drawing that finds no key waiting.
TEST_F(browser_test, keys_typed_ahead_redraw_only_company_street_and_counter)
{
    given(names{"Able", "Bell", "Carr", "Dunn", "Eddy"});
    recording_backend typed_ahead;
    set_backend(&typed_ahead);
    // The two empty steps matter. The first parts the opening drawing from the Downs, and the
    // second parts the third Down from Esc; without it Esc would count as typed ahead and Dunn's
    // lower fields would not be drawn. The three Downs follow each other directly, so the first
    // two find a key waiting.
    typed_ahead.then([] {}).ext(scan::down).ext(scan::down).ext(scan::down).then([] {}).key(27);
    play(edit_rec, typed_ahead);
    // The recording backend is a local of this test, so the program is pointed back at the
    // fixture's own backend before the local goes out of scope.
    set_backend(&keys);

    struct row {
        const char* shown;  // company and street
        const char* counter;
        const char* lower;  // whose city and notes stand below
    };
    // The first drawing and the last Down find no key waiting.
    const row rows[] = {
        {"Able", "1/5", "Able"},
        {"Bell", "2/5", "Able"},
        {"Carr", "3/5", "Able"},
        {"Dunn", "4/5", "Dunn"},
    };
    // Three Downs and one Esc make four waits. This is an ASSERT because the loop below reads the
    // saved screens by index and must not run past their end.
    ASSERT_EQ(typed_ahead.screens.size(), std::size(rows)) << "one wait per key";
    for (std::size_t k = 0; k < std::size(rows); ++k) {
        SCOPED_TRACE("before key " + std::to_string(k + 1));
        const row& r = rows[k];
        // The saved screen is put back into video memory, where the helpers that read cells look.
        // Company, street and counter then belong to the new contact, while city and notes may
        // still be those of Able.
        std::memcpy(video_memory(), typed_ahead.screens[k].data(), screen_cells * 2);
        EXPECT_EQ(shown_company(), r.shown);
        EXPECT_EQ(form_text(11, 5, 49), padded(std::string("1 ") + r.shown + " Street", 49));
        EXPECT_EQ(counter(), r.counter);
        EXPECT_EQ(form_text(11, 6, 21), padded(std::string("City of ") + r.lower, 21));
        EXPECT_EQ(form_text(11, 15, 49), padded(std::string("Notes on ") + r.lower, 49));
    }
}

// These keys have no meaning in the browser. The whole screen, colours and status line included,
// is compared with a copy taken before them, and the Esc at the end shows that the browser still
// listens.
TEST_F(browser_test, keys_outside_its_table_are_read_past_without_a_redraw)
{
    given(names{"Able", "Bell", "Dunn"}, 2);
    std::string shown;
    keys.then([&] { shown = all_cells(); });
    press("x{Enter}{BS}{F2}{Ins}{PgDn}");
    keys.then([&] {
        EXPECT_EQ(all_cells(), shown);
        EXPECT_EQ(current, 2u);
    });
    press("{Esc}");
    play(edit_rec);
}

TEST_F(browser_test, alt_l_makes_the_picked_company_current_and_esc_keeps_the_contact)
{
    struct row {
        const char* keys;
        uint32_t to;
    };
    // Each row starts on Able: Enter takes the company under the bar, and Esc drops the choice
    // even though the bar was moved to the end.
    const row rows[] = {
        {"{AltL}{Down}{Enter}", 2},
        {"{AltL}{End}{Enter}", 3},
        {"{AltL}{End}{Esc}", 1},
    };
    const names family_names = {"Able", "Bell", "Dunn"};
    for (const row& r : rows) {
        SCOPED_TRACE(r.keys);
        keys = headless_backend{};
        given(family_names, 1);
        press(r.keys);
        keys.then([&] {
            EXPECT_EQ(current, r.to);
            EXPECT_EQ(shown_company(), family_names[r.to - 1]);
            EXPECT_EQ(counter(), std::to_string(r.to) + "/3");
            // This is the heading of the list window at its place on the screen; finding something
            // else there means that the form is visible again.
            EXPECT_NE(text_at(20, 9, 28), "Select the company you want:")
                << "the list window is closed";
        });
        press("{Esc}");
        play(edit_rec);
    }
}

TEST_F(browser_test, an_edit_left_with_esc_writes_nothing_and_shows_the_contact_as_it_was)
{
    struct row {
        const char* what;
        std::string keys;  // after F8
    };
    // The counts of Enter lead to the field where Esc is pressed. Five pass company, street, city,
    // state and zip to reach the phone; four more pass phone, contact, direct and fax to reach the
    // first date. In the last row two typed fields and eleven Enters lead to the notes.
    const row rows[] = {
        {"Esc in the street after typing in it", "{Enter}New {Esc}"},
        {"Esc in the street after a new company", "{CtrlEnd}Zulu{Enter}X{Esc}"},
        {"Esc in the phone after a digit", enters(5) + "3{Esc}"},
        {"Esc in a date after typing one", enters(9) + "0505{Esc}"},
        {"Esc in the notes after changes everywhere",
         "{CtrlEnd}Zulu{Enter}Q{Enter}" + enters(11) + "Z{Esc}"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        keys = headless_backend{};
        given(names{"Able", "Bell", "Dunn"}, 2);
        const std::string before_file = contact_bytes();
        std::string before_screen;
        // The copy is made by the script itself, after the first drawing and before F8, so it
        // holds the form at rest with its legend.
        keys.then([&] { before_screen = all_cells(); });
        press("{F8}" + r.keys);
        keys.then([&] {
            EXPECT_EQ(all_cells(), before_screen) << "the form is drawn again from the file";
            EXPECT_EQ(current, 2u);
        });
        press("{Esc}");
        play(edit_rec);
        // The screen alone would not show a record written and then drawn from memory, so the file
        // is compared as well.
        EXPECT_EQ(contact_bytes(), before_file);
    }
}

TEST_F(browser_test, a_zip_only_edit_rewrites_the_contact_in_place)
{
    given(names{"Able", "Bell", "Dunn"}, 2);
    // An edit has 14 fields. Four Enters pass company, street, city and state, the typed zip takes
    // one, and nine more pass phone to notes; the last of them, on the notes, ends the edit and
    // stores the contact.
    press("{F8}" + enters(4) + "{CtrlEnd}07030{Enter}" + enters(9));
    keys.then([&] {
        EXPECT_EQ(counter(), "2/3");
        EXPECT_EQ(form_text(50, 6, 10), padded("07030", 10));
        // 0x78 is the colour of a value at rest; a field being edited has 0x0A, light green on
        // black.
        EXPECT_EQ(form_attr(50, 6), 0x78);
    });
    press("{Esc}");
    play(edit_rec);
    // The expected record is the untouched contact with one field replaced, so a write that
    // disturbs a neighbouring field or a neighbouring contact fails.
    profile bell = contact("Bell");
    put_text(bell.zip, sizeof bell.zip, "07030");
    EXPECT_EQ(contact_bytes(),
              bytes_of(contact("Able")) + bytes_of(bell) + bytes_of(contact("Dunn")));
    expect_list({"Able", "Bell", "Dunn"});
    EXPECT_EQ(current, 2u);
}

TEST_F(browser_test, an_edit_goes_through_every_field_in_the_order_of_the_form)
{
    given(names{"Able", "Bell", "Dunn"}, 2);
    // Phones and dates move on by themselves with their last digit: ten for a phone, six for a
    // date. An Enter added after one of them would pass over the next field and shift the rest of
    // the script by one. Digits are put into the template, so 8025550111 is stored as (802)
    // 555-0111, and 061596 becomes 06/15/96 with its weekday, Sat.
    press(
        "{F8}"
        "{Enter}"  // company kept
        "{CtrlEnd}9 Elm Street{Enter}"
        "{CtrlEnd}Albany{Enter}"
        "{CtrlEnd}VT{Enter}"
        "{CtrlEnd}05401{Enter}"
        "8025550111"  // a whole phone number needs no Enter
        "{CtrlEnd}Cy Young{Enter}"
        "8025550122"
        "8025550133"
        "061596"  // a whole date needs no Enter either
        "070496"
        "{Enter}"  // next date kept (blank)
        "123199"
        "{CtrlEnd}Moved north.{Enter}");
    profile bell = contact("Bell");
    put_text(bell.street, sizeof bell.street, "9 Elm Street");
    put_text(bell.city, sizeof bell.city, "Albany");
    put_text(bell.state, sizeof bell.state, "VT");
    put_text(bell.zip, sizeof bell.zip, "05401");
    put_text(bell.phone, sizeof bell.phone, "(802) 555-0111");
    put_text(bell.contact, sizeof bell.contact, "Cy Young");
    put_text(bell.direct, sizeof bell.direct, "(802) 555-0122");
    put_text(bell.fax, sizeof bell.fax, "(802) 555-0133");
    put_text(bell.initial, sizeof bell.initial, "06/15/96 Sat");
    put_text(bell.written, sizeof bell.written, "07/04/96 Thu");
    put_text(bell.last, sizeof bell.last, "12/31/99 Fri");
    put_text(bell.notes, sizeof bell.notes, "Moved north.");
    keys.then([&] {
        EXPECT_EQ(counter(), "2/3");
        EXPECT_EQ(form_text(41, 10, 14), "(802) 555-0133");
        EXPECT_EQ(form_text(41, 12, 12), "07/04/96 Thu");
        EXPECT_EQ(form_text(11, 15, 12), "Moved north.");
        EXPECT_EQ(form_attr(11, 15), 0x78);
    });
    press("{Esc}");
    play(edit_rec);
    EXPECT_EQ(contact_bytes(),
              bytes_of(contact("Able")) + bytes_of(bell) + bytes_of(contact("Dunn")));
}

// The company must be neither blank nor begin with a blank, and must not belong to another
// contact. It is tested as soon as Enter leaves the field, before the street is asked, and the
// refused text stays in the field to be corrected.
TEST_F(browser_test, a_blank_or_taken_company_is_asked_again_in_place)
{
    struct row {
        const char* typed;
        bool asked_again;
    };
    const row rows[] = {
        {"Dunn", true},                  // another contact's
        {"Able", true},     {"", true},  // blank
        {" Carr", true},                 // begins with a blank
        {"Bell", false},                 // its own company
        {"DUNN", false},                 // the test is exact: case counts
        {"Dunn Co", false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string("typed '") + r.typed + "'");
        keys = headless_backend{};
        given(names{"Able", "Bell", "Dunn"}, 2);
        // Ctrl-End empties the field from its start, so the row with nothing typed sends a blank
        // company.
        press(std::string("{F8}{CtrlEnd}") + r.typed + "{Enter}");
        keys.then([&] {
            if (r.asked_again) {
                EXPECT_TRUE(cursor_on(11, 4)) << "the company is asked again";
                // The help page follows the place in the program: 23 while the company is being
                // asked, 12 once the edit has moved on.
                EXPECT_EQ(help_scr, 23);
                EXPECT_EQ(form_text(11, 4, 49), padded(r.typed, 49)) << "with the text typed";
                EXPECT_EQ(form_attr(11, 4), 0x0A);
            } else {
                EXPECT_TRUE(cursor_on(11, 5)) << "the street comes next";
                EXPECT_EQ(help_scr, 12);
                EXPECT_EQ(form_attr(11, 4), 0x78) << "the company is drawn at rest";
            }
        });
        // Both outcomes are still inside the edit, so this Esc gives up the edit and the next one
        // leaves the browser.
        press("{Esc}");  // abandons the edit
        keys.then([&] { EXPECT_EQ(shown_company(), "Bell"); });
        press("{Esc}");
        play(edit_rec);
        expect_contacts({"Able", "Bell", "Dunn"});
    }
}

TEST_F(browser_test, a_refused_company_can_be_corrected_and_the_edit_stored)
{
    given(names{"Able", "Bell", "Dunn"}, 2);
    // The first Enter is refused and leaves the cursor in the company, which is why the second
    // Ctrl-End clears "Dunn" there. Once "Carr" is taken, 13 Enters go from the street through the
    // notes and store the edit.
    press("{F8}{CtrlEnd}Dunn{Enter}{CtrlEnd}Carr{Enter}" + enters(fields_after_company));
    keys.then([&] {
        EXPECT_EQ(shown_company(), "Carr");
        EXPECT_EQ(counter(), "2/3");
        EXPECT_EQ(help_scr, 12);
    });
    press("{Esc}");
    play(edit_rec);
    // Only the company differs from Bell's record; Carr still sorts between Able and Dunn, so the
    // position stays 2.
    profile carr = contact("Bell");
    put_text(carr.company, sizeof carr.company, "Carr");
    EXPECT_EQ(contact_bytes(),
              bytes_of(contact("Able")) + bytes_of(carr) + bytes_of(contact("Dunn")));
    expect_list({"Able", "Carr", "Dunn"});
}

TEST_F(browser_test, a_renamed_company_takes_its_sorted_place_with_its_other_fields)
{
    struct row {
        names family;
        uint32_t at;
        const char* renamed;
        names after;
        uint32_t current;
    };
    // Renaming Bell to Eddy takes it out of place 2, Dunn moves up to 2 and Eddy goes in at 3.
    // `current` has to follow the contact to its new place, or the browser would show Dunn after
    // the edit.
    const row rows[] = {
        // Byte order: upper case before lower case, so ACME goes before Abel.
        {{"Abel", "Acme"}, 2, "ACME", {"ACME", "Abel"}, 1},
        {{"Able", "Bell", "Dunn"}, 2, "Eddy", {"Able", "Dunn", "Eddy"}, 3},
        {{"Able", "Bell", "Dunn"}, 3, "Aaron", {"Aaron", "Able", "Bell"}, 1},
        {{"Able", "Bell", "Dunn"}, 2, "Carr", {"Able", "Carr", "Dunn"}, 2},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string("renamed to ") + r.renamed);
        keys = headless_backend{};
        given(r.family, r.at);
        // The test contacts build their other fields from the company name, so the old name is
        // needed to recognise them: Bell renamed to Eddy still lives at "1 Bell Street".
        const std::string old_name = r.family[r.at - 1];
        press(std::string("{F8}{CtrlEnd}") + r.renamed + "{Enter}" + enters(fields_after_company));
        keys.then([&] {
            EXPECT_EQ(current, r.current);
            EXPECT_EQ(shown_company(), r.renamed);
            EXPECT_EQ(counter(), std::to_string(r.current) + "/" + std::to_string(r.after.size()));
            EXPECT_EQ(form_text(11, 5, 49), padded("1 " + old_name + " Street", 49));
        });
        press("{Esc}");
        play(edit_rec);
        std::string expected;
        for (const std::string& company : r.after) {
            // The renamed record is built from the old name and then given the new company, which
            // is what a move without loss leaves. The others are plain contacts.
            profile p = contact(company == r.renamed ? old_name : company);
            put_text(p.company, sizeof p.company, company);
            expected += bytes_of(p);
        }
        EXPECT_EQ(contact_bytes(), expected);
        expect_list(r.after);
    }
}

// After a deletion the same position shows the contact that moved up into it. With the last one
// gone there is none to move up, so `current` drops by one: deleting 3 of 3 leaves 2 of 2.
TEST_F(browser_test, f12_deletes_after_y_or_at_once_without_confirmation)
{
    struct row {
        const char* what;
        int confirm_setting;
        uint32_t at;
        const char* answer;  // the key that answers the window, when it opens
        names after;
        uint32_t shown;  // `current` afterwards
    };
    const row rows[] = {
        {"N keeps the contact", 1, 2, "N", {"Able", "Bell", "Dunn"}, 2},
        {"Enter keeps the contact", 1, 2, "{Enter}", {"Able", "Bell", "Dunn"}, 2},
        {"y deletes and shows the next", 1, 2, "y", {"Able", "Dunn"}, 2},
        {"Y deletes the last and shows the new last", 1, 3, "Y", {"Able", "Bell"}, 2},
        {"y deletes the first and shows the former second", 1, 1, "y", {"Bell", "Dunn"}, 1},
        {"confirm 0 deletes at once", 0, 2, "", {"Able", "Dunn"}, 2},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        keys = headless_backend{};
        given(names{"Able", "Bell", "Dunn"}, r.at);
        confirm = r.confirm_setting;
        press("{F12}");
        // The answer is pressed only when a window opens to take it. With confirm 0 the contact
        // goes at F12 itself.
        if (r.confirm_setting == 1) {
            keys.then([&] {
                EXPECT_EQ(text_at(33, 12, 13), "Delete Record");
                EXPECT_EQ(text_at(14, 25, 64),
                          "Type 'Y' to delete this record.  Any other response will cancel.");
                EXPECT_EQ(attr_at(14, 25), 0x7F);
            });
            press(r.answer);
        }
        keys.then([&] {
            EXPECT_NE(text_at(33, 12, 13), "Delete Record") << "no confirmation window is open";
            EXPECT_EQ(current, r.shown);
            EXPECT_EQ(shown_company(), r.after[r.shown - 1]);
            EXPECT_EQ(counter(), std::to_string(r.shown) + "/" + std::to_string(r.after.size()));
            // The question took over the status line, so the browser's legend has to be drawn
            // again after either answer.
            EXPECT_EQ(text_at(2, 25, 8), "Esc Menu");
        });
        press("{Esc}");
        play(edit_rec);
        expect_contacts(r.after);
        expect_list(r.after);  // rebuilt by the browser itself after the deletion
        EXPECT_EQ(total, r.after.size());
    }
}

// This one runs from the main menu, not from edit_rec, because it checks where control goes: once
// the last contact is deleted the browser returns without waiting for another key.
TEST_F(browser_test, deleting_the_only_contact_returns_to_the_menu_and_the_next_visit_finds_none)
{
    given(names{"Solo"});
    press("1{F12}y");
    keys.then([&] {
        EXPECT_NE(text_at(25, 9, 30).find("MAIN MENU"), std::string::npos)
            << "the browser has returned by itself";
        // The one window left is the menu's own.
        EXPECT_EQ(pop_num, 1);
        EXPECT_EQ(total, 0u);
        EXPECT_EQ(current, 0u);
        // The data file still exists but is empty, and new_data_file is 1 again. The family is
        // therefore treated like one that has no contacts yet, and the next visit shows the
        // notice.
        EXPECT_EQ(new_data_file, 1);
        EXPECT_TRUE(std::filesystem::exists(drive.path(data_path)));
        EXPECT_EQ(contact_bytes(), "");
        EXPECT_EQ(list_bytes(), "");
    });
    // The same menu key now leads to the notice in place of the form, with its own short legend
    // and help page 13.
    press("1");
    keys.then([&] {
        EXPECT_EQ(form_text(2, 1, 20), "VIEW/EDIT CONTACTS -");
        EXPECT_EQ(form_text(20, 10, 22), "There are no contacts!");
        EXPECT_EQ(form_attr(20, 10), 0x7F) << "white on light grey";
        EXPECT_EQ(form_text(1, 4, 9), std::string(9, ' ')) << "no labels";
        EXPECT_EQ(text_at(1, 25, 80), padded(" Esc Menu  F4 Add Contact", 72) + "F1 Help ");
        EXPECT_EQ(attr_at(12, 25), 0x74) << "F4 in red";
        EXPECT_EQ(attr_at(15, 25), 0x71) << "Add Contact in blue";
        EXPECT_TRUE(cursor_on(1, 1));
        EXPECT_EQ(help_scr, 13);
    });
    press("{Esc}");
    keys.then([&] { EXPECT_NE(text_at(25, 9, 30).find("MAIN MENU"), std::string::npos); });
    press("{Esc}");
    play(menu);
    EXPECT_TRUE(returned) << "Esc ends the menu";
}

TEST_F(browser_test, a_family_without_contacts_ignores_all_but_its_keys)
{
    given(names{});
    // The add form leaves its own legend on the status line; the rows above are the notice's.
    auto above_status = [] { return all_cells().substr(0, 24 * 80 * 2); };
    // 24 rows of 80 cells at two bytes each are 3840 bytes, which leaves out row 25.
    std::string notice;
    keys.then([&] { notice = above_status(); });
    // Of these keys only F4 does something. The z at the end goes to the notice again after the
    // add form has closed, and must be ignored like the first ones.
    press("x{Enter}{Down}{F8}{F12}{AltL}{F4}{Esc}z");  // F4, then Esc in the empty add form
    keys.then([&] {
        EXPECT_EQ(above_status(), notice);
        EXPECT_EQ(help_scr, 13);
    });
    press("{Esc}");
    play(edit_rec);
    // Opening the add form and leaving it with Esc must not create the data file.
    EXPECT_FALSE(std::filesystem::exists(drive.path(data_path)));
    EXPECT_EQ(new_data_file, 1);
}
}  // namespace

// Control bytes in a damaged record are shown as their glyphs, one cell each, like every other
// stored byte: a CR, LF or BS used to move the cursor over the labels, and BEL to beep.
TEST_F(browser_test, control_bytes_in_fields_stay_in_their_cells)
{
    struct row {
        const char* name;
        char* field;
        std::size_t size;
        int x, y;
        std::string stored;
    };
    profile damaged = contact("Acme");
    // The rows point into `damaged`, so the record has to be declared before them and must outlive
    // the checks that read the fields again.
    const row rows[] = {
        {"street: CR LF", damaged.street, sizeof damaged.street, 11, 5, "12\r\nHarbor\r"},
        {"city: BS", damaged.city, sizeof damaged.city, 11, 6, "\b\b\b\bPortland"},
        {"contact: BEL, ESC", damaged.contact, sizeof damaged.contact, 11, 9, "Dana\a\x1b[2J"},
        {"last: tab, NUL-less date", damaged.last, sizeof damaged.last, 41, 13, "\t\x01\x1f"},
    };
    // The fields are filled through the pointers of the rows, and this has to happen before
    // given() writes the record.
    for (const row& r : rows)
        put_text(r.field, r.size, r.stored);
    given({damaged});
    keys.then([&] {
        // Labels still in place show that no byte moved the cursor while the values were drawn.
        expect_contact_labels();
        for (const row& r : rows) {
            SCOPED_TRACE(r.name);
            // The field is read by its size less the final byte, not up to a NUL, and must match
            // the cells one for one. The street's "12", CR, LF, "Harbor", CR, for example, takes
            // 11 cells and stays on its row.
            EXPECT_EQ(form_text(r.x, r.y, static_cast<int>(r.size - 1)),
                      std::string(r.field, r.size - 1));
        }
        EXPECT_EQ(keys.beeps, 0);
    });
    press("{Esc}");
    play([] { edit_rec(); });
}

// "1000/1000  " overwritten by "1/1000  " left a 0 of the longer counter behind.
TEST_F(browser_test, a_shorter_counter_leaves_no_old_digit)
{
    names family_names;
    // Exactly 1000 contacts give the longest counter here, and names with four digits each sort
    // the same by bytes as by number. "1000/1000" has 9 characters, while "1/1000" with two blanks
    // has 8, so the ninth cell is the one that could keep an old digit.
    for (int k = 1000; k < 2000; ++k)
        family_names.push_back("Company " + std::to_string(k));
    given(family_names);
    press("{End}");
    // 21 cells are compared, well past the longer counter, so anything left behind it would be
    // seen.
    keys.then([] { EXPECT_EQ(form_text(2, 18, 21), padded("1000/1000", 21)); });
    press("{Home}");
    keys.then([] { EXPECT_EQ(form_text(2, 18, 21), padded("1/1000", 21)); });
    press("{Esc}");
    play([] { edit_rec(); });
}

// Alt-F: the find window, the search from the contact after the current one, and what the
// browser shows afterwards.
class browser_find_test : public browser_test {
protected:
    // Able, Bell Acme, Carr (Müller in its notes, a phone written with dots), Acme Dunn.
    void given_search_family(uint32_t at)
    {
        // The text "acme" stands in contacts 2 and 4 and not in 1 and 3, which lets the tests tell
        // a step forward from a wrap. The contacts are stored in the order given here, and the
        // search follows that order, not the alphabet.
        profile carr = contact("Carr");
        // 0x81 is the code page's ü, so a search for "muller" has to match across the accent.
        put_text(carr.notes, "Ask for Herr M\x81ller");
        put_text(carr.direct, "212.555.0177");
        given({contact("Able"), contact("Bell Acme"), carr, contact("Acme Dunn")}, at);
    }
    // The find window's text area starts at column 15, row 12.
    static std::string find_window_text(int x, int length) { return text_at(14 + x, 12, length); }
    static std::string notice_text() { return text_at(28, 13, 10); }
};

TEST_F(browser_find_test, enter_shows_the_next_contact_that_holds_the_text_or_the_notice)
{
    struct row {
        const char* what;
        uint32_t from;
        const char* keys;  // after Alt-F
        uint32_t to;
        bool not_found;
    };
    // The search starts after the current contact, goes round the end and tries the current one
    // last. From 4, "acme" passes Able at 1 and stops at 2; from 3, "carr" passes 4, 1 and 2
    // before it comes back to 3. Where nothing matches or nothing is searched, the current contact
    // stays.
    const row rows[] = {
        {"the next one after the current, in any case", 1, "ACME{Enter}", 2, false},
        {"from a match on to the next", 2, "acme{Enter}", 4, false},
        {"past the last it wraps to the first", 4, "acme{Enter}", 2, false},
        {"a plain letter finds the accented one", 1, "muller{Enter}", 3, false},
        {"digits find a phone written with dots", 1, "2125550177{Enter}", 3, false},
        {"the current contact itself comes last", 3, "carr{Enter}", 3, false},
        {"a text no contact holds", 2, "zeta{Enter}", 2, true},
        {"Esc searches nothing", 1, "acme{Esc}", 1, false},
        {"a text of blanks searches nothing", 1, "   {Enter}", 1, false},
    };
    const names shown = {"Able", "Bell Acme", "Carr", "Acme Dunn"};
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        keys = headless_backend{};
        std::memset(find_text, ' ', 40);  // no text from the row before
        given_search_family(r.from);
        press("{AltF}");
        press(r.keys);
        // The notice waits for a key of its own. The x is sent only in that row, and the browser's
        // checks below run after the notice has closed.
        if (r.not_found) {
            keys.then([] {
                EXPECT_EQ(notice_text(), "Not found!");
                EXPECT_EQ(attr_at(28, 13), 0x4F) << "white on red";
                EXPECT_EQ(text_at(29, 25, 23), "Press a key to continue");
            });
            press("x");
        }
        keys.then([&] {
            EXPECT_EQ(current, r.to);
            EXPECT_EQ(shown_company(), shown[r.to - 1]);
            EXPECT_EQ(counter(), std::to_string(r.to) + "/4");
            EXPECT_EQ(form_text(11, 6, 21), padded("City of " + shown[r.to - 1], 21))
                << "the lower fields show the same contact";
            // Row 9 of the form lies under the find window, so its label and value can be read
            // only once the window is gone. The label takes 10 cells and the field 49, together
            // 59.
            EXPECT_EQ(form_text(1, 9, 59), " Contact: " + padded("Boss of " + shown[r.to - 1], 49))
                << "the find window is gone";
            EXPECT_EQ(text_at(1, 25, 15), " Esc Menu  ALT-") << "the browser's legend is back";
            EXPECT_EQ(help_scr, 12);
        });
        press("{Esc}");
        play(edit_rec);
        EXPECT_EQ(pop_num, 0);
    }
}

// The last text searched for outlives the window, so Alt-F and Enter repeat the search: from 1 to
// 2, on to 4, and round to 2 again.
TEST_F(browser_find_test, the_window_offers_the_last_text_so_enter_finds_the_next_one)
{
    given_search_family(1);
    press("{AltF}");
    keys.then([] {
        EXPECT_EQ(static_cast<unsigned char>(cell_char(13, 11)), 0xC9) << "double frame";
        EXPECT_EQ(attr_at(13, 11), 0x7E) << "yellow on light grey";
        EXPECT_EQ(find_window_text(1, 7), " Find: ");
        EXPECT_EQ(attr_at(16, 12), 0x7F) << "the label in white";
        EXPECT_EQ(find_window_text(8, 40), std::string(40, ' '));
        EXPECT_EQ(attr_at(22, 12), 0x0A) << "the field light green on black";
        EXPECT_EQ(attr_at(61, 12), 0x0A);
        EXPECT_EQ(text_at(1, 25, 24), " Esc Cancel  Enter Find ");
        EXPECT_EQ(attr_at(2, 25), 0x74) << "Esc in red";
        EXPECT_EQ(attr_at(6, 25), 0x71) << "Cancel in blue";
        EXPECT_EQ(text_at(73, 25, 7), "F1 Help");
        EXPECT_EQ(help_scr, 36);
    });
    press("acme{Enter}");  // typed at the start of a field, the first letter becomes a capital
    keys.then([] { EXPECT_EQ(current, 2u); });
    press("{AltF}");
    keys.then([] { EXPECT_EQ(find_window_text(8, 6), "Acme  ") << "the last text again"; });
    press("{Enter}");
    keys.then([] { EXPECT_EQ(current, 4u); });
    // The text typed before Esc is thrown away: the next window offers "Acme" and not "Zeta", so
    // the Enter after it still searches for the earlier text.
    press("{AltF}zeta{Esc}{AltF}");
    keys.then([] { EXPECT_EQ(find_window_text(8, 6), "Acme  ") << "Esc kept the last text"; });
    press("{Enter}");
    keys.then([] { EXPECT_EQ(current, 2u) << "wrapped"; });
    press("{Esc}");
    play(edit_rec);
}

// Help opens on top of whatever is waiting. Esc closes the page alone: the find window is still
// there to take "zeta", and later the notice still waits for its key. F1 therefore does not count
// as the key that dismisses the notice.
TEST_F(browser_find_test, f1_in_the_window_and_in_the_notice_shows_the_find_page)
{
    given_search_family(1);
    std::string browser;
    keys.then([&] { browser = all_cells(); });
    press("{AltF}{F1}");
    keys.then([] { EXPECT_EQ(text_at(6, 3, 5), " FIND"); });
    press("{Esc}zeta{Enter}{F1}");
    keys.then([] { EXPECT_EQ(text_at(6, 3, 5), " FIND"); });
    press("{Esc}");
    keys.then([] { EXPECT_EQ(notice_text(), "Not found!") << "the notice waits on"; });
    press("x");
    // Window, notice and help page lay over each other and over the form, so the comparison takes
    // in the whole screen against the copy made before Alt-F.
    keys.then([&] { EXPECT_EQ(all_cells(), browser) << "everything given back"; });
    press("{Esc}");
    play(edit_rec);
}

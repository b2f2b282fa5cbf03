// The event forms on scripted keys: the general form with its company field and pick list, the
// browser's Alt-E form, the event the add form offers for a Next date, and the view-contact
// screen with its exact company look-up.
#include "quillmar/forms/event_forms.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/keys.h"
#include "pop/pop.h"
#include "pop/status.h"
#include "quillmar/screens/browser.h"
#include "quillmar/screens/contact_form.h"
#include "quillmar/screens/event_list.h"
#include "quillmar/state.h"
#include "tests/screen/event_screen_fixture.h"

namespace {
const std::string today_text = "12/22/26 Tue";  // the fixed today of the fixture

// An event with the company exactly as given: 49 bytes and the NUL.
e with_company(e rec, const std::string& company49)
{
    // Overwrites the whole field, because make_event has already put its default company there.
    // The copy is always 49 bytes, so the caller must pass at least that many characters, which is
    // what padded gives.
    std::memcpy(rec.company, company49.data(), 49);
    rec.company[49] = '\0';
    return rec;
}

// The form stores a company filled with blanks to its full width, and the byte comparisons need
// the same. "Acme" gets 45 blanks after it. The text may have at most 49 characters, since the
// unsigned subtraction would wrap for a longer one.
std::string padded(const std::string& text) { return text + std::string(49 - text.size(), ' '); }

class event_forms_test : public event_screens {
protected:
    static void run_add_event() { add_event(); }
};

// Each row runs the general form once and varies only the strokes typed in the company field. The
// result is judged by the bytes of the event file, so it shows what was stored and not just what
// was on the screen.
TEST_F(event_forms_test, the_company_field_keeps_what_stands_before_the_cursor_on_enter)
{
    struct row {
        const char* what;
        strokes company_keys;
        std::string company;  // the 49 characters stored
    };
    // One character more than the field holds, so the row using it shows that the last one is
    // dropped while Enter still accepts the other 49.
    const std::string fifty(50, 'q');
    // An extended key is two strokes, a 0 and then its scan code. After "Acme" three Lefts leave
    // the cursor behind the A, so Right and Enter store "Ac". After "Ab" the third Left has
    // nowhere to go, and Right and Enter store "A".
    const strokes three_left = {0, scan::left, 0, scan::left, 0, scan::left};
    const row rows[] = {
        {"four letters", typed("Acme") + strokes{enter}, padded("Acme")},
        {"typed as it is, no capital made", typed("acme") + strokes{enter}, padded("acme")},
        {"Left twice cuts the rest", typed("Acme") + strokes{0, scan::left, 0, scan::left, enter},
         padded("Ac")},
        {"Backspace", typed("Acme") + strokes{backspace, enter}, padded("Acm")},
        {"Backspace, then typed over", typed("Acme") + strokes{backspace, backspace, 'x', enter},
         padded("Acx")},
        {"Left at the start stays", typed("Ab") + three_left + strokes{0, scan::right, enter},
         padded("A")},
        {"Right over typed text keeps it",
         typed("Acme") + three_left + strokes{0, scan::right, enter}, padded("Ac")},
        {"Home is no key of the field", typed("Acme") + strokes{0, scan::home, enter},
         padded("Acme")},
        {"the 50th character is not taken", typed(fifty) + strokes{enter}, std::string(49, 'q')},
        {"Enter at once asks again", strokes{enter, enter} + typed("Baker") + strokes{enter},
         padded("Baker")},
        {"Alt-L after a character is ignored", strokes{'A', 0, scan::alt_l, 'b', enter},
         padded("Ab")},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // The rows share one fixture object, so keys and files are set up again for each. The
        // comparison below expects exactly one event in the file, and one left from the row before
        // would break it.
        fresh_keys();
        given_family({contact("Able Co"), contact("Baker Inc")}, {});
        // The leading Enter accepts today in the date field, which puts the company keys where
        // they belong. The Enter after the note stores the event, and Esc then leaves the form,
        // which has started over for another one.
        press(strokes{enter} + r.company_keys + typed("note") + strokes{enter, esc});
        play(run_add_event);
        // The message is typed as "note" but expected as "Note": the message field makes a capital
        // of the first letter, while the company field leaves "acme" as it is.
        const e note = with_company(make_event("12/22/26", "Note"), r.company);
        EXPECT_EQ(file_bytes(), bytes_of({note}));
        // pop_num counts the open windows, so zero means the form has closed all it opened.
        EXPECT_EQ(pop_num, 0);
    }
}

// An event counts as stored once its message is accepted. Esc in a later round drops just the
// event being entered, whichever field it is in, and keeps the earlier ones.
TEST_F(event_forms_test, the_general_form_stores_each_event_and_starts_over_until_esc)
{
    struct row {
        const char* what;
        strokes keys;
        std::vector<std::string> stored;
    };
    // The sixth digit ends the date field, so no Enter follows it, while company and message each
    // need their \r. The later date is typed first on purpose: the file is expected in date order,
    // with 02/01/26 ahead of 03/01/26.
    const strokes first = typed("030126Acme Tools\rone\r");
    const strokes second = typed("020126Acme Tools\rtwo\r");
    const row rows[] = {
        {"two events, Esc in the third date",
         first + second + strokes{esc},
         {"02/01/26 Two", "03/01/26 One"}},
        {"Enter at once in the date is today",
         strokes{enter} + typed("Acme Tools") + strokes{enter} + typed("now") + strokes{enter, esc},
         {"12/22/26 Now"}},
        {"Tab in the date is today",
         strokes{tab} + typed("Acme Tools") + strokes{enter} + typed("now") + strokes{enter, esc},
         {"12/22/26 Now"}},
        {"Esc in the second company",
         first + typed("020126") + strokes{'A', esc},
         {"03/01/26 One"}},
        {"Esc in the second message",
         first + typed("020126Acme Tools") + strokes{enter, 'x', esc},
         {"03/01/26 One"}},
        {"Esc in the first company", typed("030126") + strokes{esc}, {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        fresh_keys();
        given_family({contact("Acme Tools")}, {});
        // Stands for the state of a caller. The form sets its own help page and bottom line while
        // it runs, and both must be back after Esc, so the values here are compared again at the
        // end of the row.
        help_scr = 2;
        status(1, 7, "@0@the caller's status line");
        const std::string caller_status = screen_text(1, 25, 80);
        press(r.keys);
        play(run_add_event);
        EXPECT_EQ(stored(), r.stored);
        // The total in memory must keep step with the records in the file, including zero when the
        // first event was cancelled.
        EXPECT_EQ(event_total, r.stored.size());
        EXPECT_EQ(help_scr, 2);
        EXPECT_EQ(screen_text(1, 25, 80), caller_status);
        EXPECT_EQ(pop_num, 0);
    }
}

TEST_F(event_forms_test, the_general_form_asks_in_a_window_of_three_fields)
{
    given_family({contact("Acme Tools")}, {});
    // A check given to keys.then runs at its place among the strokes, so it sees the screen left
    // by the strokes before it. The order of the press and then calls is therefore part of the
    // test.
    keys.then([&] {
        EXPECT_EQ(form_window.text(1, 1, 13), " ADD EVENT - ");
        EXPECT_EQ(form_window.attr(2, 1), 0x70);
        EXPECT_EQ(form_window.attr(1, 1), 0x77);
        EXPECT_EQ(form_window.text(1, 2, 68), std::string(68, '\xC4'));
        EXPECT_EQ(form_window.text(1, 4, 10), "    Date: ");
        EXPECT_EQ(form_window.text(1, 5, 10), " Company: ");
        EXPECT_EQ(form_window.text(1, 6, 10), " Message: ");
        EXPECT_EQ(form_window.attr(2, 4), 0x7F);
        EXPECT_EQ(form_window.attr(11, 4), 0x0A) << "the date field is being typed";
        // Column 22 is the last cell of the date bar: it starts at column 11 and holds the 12
        // characters of a date with its weekday, such as "03/01/26 Sun".
        EXPECT_EQ(form_window.attr(22, 4), 0x0A);
        EXPECT_EQ(screen_text(1, 25, 35), " Esc Cancel Add  Enter Accept Value");
    });
    press(typed("030126"));
    // Only six digits were typed. The field has added the slashes and the weekday, gone to its
    // resting colour and passed the input on to the company without an Enter.
    keys.then([&] {
        EXPECT_EQ(form_window.text(11, 4, 12), "03/01/26 Sun");
        EXPECT_EQ(form_window.attr(11, 4), 0x78) << "the date at rest";
        EXPECT_EQ(form_window.attr(11, 5), 0x0A);
        EXPECT_EQ(form_window.attr(59, 5), 0x0A) << "a bar of 49 cells";
        EXPECT_EQ(help_scr, 7);
    });
    press(typed("Acme Tools") + strokes{enter});
    keys.then([&] {
        EXPECT_EQ(form_window.text(11, 5, 49), padded("Acme Tools"));
        EXPECT_EQ(form_window.attr(11, 5), 0x78);
        EXPECT_EQ(form_window.attr(11, 6), 0x0A);
        EXPECT_EQ(help_scr, 8) << "the form's help page, kept by the message field";
    });
    press(typed("Ship it") + strokes{enter});
    // Runs after the Enter that stores the event and before Esc, the one moment when the cleared
    // fields of the next round can be seen.
    keys.then([&] {
            EXPECT_EQ(trimmed(form_window.text(11, 5, 49)), "") << "the next event starts empty";
            EXPECT_EQ(trimmed(form_window.text(11, 6, 58)), "");
        })
        .key(esc);
    play(run_add_event);
    EXPECT_EQ(stored(), std::vector<std::string>{"03/01/26 Ship it"});
}

// A choice in the list fills the company field and goes straight on to the message, so such rows
// have no then_keys. When nothing is chosen the company is asked again, and then_keys must supply
// one.
TEST_F(event_forms_test, alt_l_as_the_first_key_takes_the_company_from_the_pick_list)
{
    struct row {
        const char* what;
        int contacts;
        uint32_t current;   // before the form
        strokes list_keys;  // after Alt-L
        strokes then_keys;  // in the company field, when it is asked again
        std::string company;
        uint32_t current_after;
    };
    const row rows[] = {
        {"the third of seven", 7, 1, {0, scan::down, 0, scan::down, enter}, {}, "Company 3", 3},
        {"Enter at once: the current one", 7, 5, {enter}, {}, "Company 5", 5},
        {"End of seven", 7, 2, {0, scan::end, enter}, {}, "Company 7", 7},
        {"four contacts, Up from 2", 4, 2, {0, scan::up, enter}, {}, "Company 1", 1},
        {"Esc: the company is asked again", 7, 4, {esc}, typed("Zed") + strokes{enter}, "Zed", 4},
        {"no contacts: nothing opens", 0, 1, {}, typed("Zed") + strokes{enter}, "Zed", 1},
        {"no current contact: Enter chooses nothing",
         7,
         0,
         {enter},
         typed("Zed") + strokes{enter},
         "Zed",
         0},
        {"no current contact: Down chooses the first",
         7,
         0,
         {0, scan::down, enter},
         {},
         "Company 1",
         1},
        {"no current contact: Up chooses the last", 7, 0, {0, scan::up, enter}, {}, "Company 7", 7},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        fresh_keys();
        std::vector<profile> contacts;
        // The number in each name is the contact's position counted from 1, so current = 3 means
        // "Company 3". With single digits the order of the names is also the order of the numbers.
        for (int k = 1; k <= r.contacts; ++k)
            contacts.push_back(contact("Company " + std::to_string(k)));
        given_family(contacts, {});
        current = r.current;
        // Enter takes today as the date, which makes Alt-L the first key of the company field.
        // After a typed character it would be ignored.
        press({enter, 0, scan::alt_l});
        // With no contacts the list does not open, so there is no window or help page of its own
        // to check.
        if (r.contacts > 0)
            keys.then([&] {
                EXPECT_EQ(pick_window.text(1, 1, 28), "Select the company you want:");
                EXPECT_EQ(help_scr, 6);
            });
        press(r.list_keys + r.then_keys + typed("note") + strokes{enter, esc});
        play(run_add_event);
        const e note = with_company(make_event("12/22/26", "Note"), padded(r.company));
        EXPECT_EQ(file_bytes(), bytes_of({note}));
        // Choosing from the list also moves the current contact. Esc, or Enter with no contact
        // highlighted, leaves it as it was, as in the row that starts and ends at 4.
        EXPECT_EQ(current, r.current_after);
        // Empty then_keys mark the rows where the list made the choice. The loaded record is
        // checked in those rows alone, since a company typed by hand selects no contact.
        if (r.then_keys.empty()) {
            EXPECT_EQ(trimmed(std::string(record.company, 49)),
                      "Company " + std::to_string(r.current_after))
                << "the record of the current contact is loaded";
        }
    }
}

TEST_F(event_forms_test, the_pick_list_highlights_the_current_company_in_the_middle_row)
{
    std::vector<profile> seven;
    for (int k = 1; k <= 7; ++k)
        seven.push_back(contact("Company " + std::to_string(k)));
    given_family(seven, {});
    current = 3;
    press({enter, 0, scan::alt_l});
    keys.then([&] {
        // Five rows are visible, 4 to 8, and row 6 is the middle one. With contact 3 current they
        // show companies 1 to 5, so the company number is the row less 3.
        for (int row = 4; row <= 8; ++row)
            EXPECT_EQ(trimmed(pick_window.text(2, row, 38)), "Company " + std::to_string(row - 3));
        EXPECT_EQ(pick_window.attr(2, 6), 0x0A);
        EXPECT_EQ(pick_window.attr(2, 5), 0x07);
    });
    press({esc, esc});  // the list, then the company field asked again
    play(run_add_event);
    EXPECT_EQ(file_bytes(), "");
}

// Unlike the general form, this one takes its company from the contact shown, asks for date and
// message only, and returns to the browser after a single event.
TEST_F(event_forms_test, alt_e_in_the_browser_stores_an_event_for_the_contact_shown)
{
    struct row {
        const char* what;
        strokes date_keys;  // after Alt-E
        strokes message_keys;
        std::vector<e> stored;
    };
    const row rows[] = {
        {"a typed date",
         typed("030126"),
         typed("ring") + strokes{enter},
         {event_of("Baker Inc", "03/01/26", "Ring")}},
        {"Enter at once: today",
         {enter},
         typed("ring") + strokes{enter},
         {event_of("Baker Inc", "12/22/26", "Ring")}},
        {"Esc in the date", {esc}, {}, {}},
        {"Esc in the message", typed("030126"), typed("ri") + strokes{esc}, {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        fresh_keys();
        given_family({contact("Able Co"), contact("Baker Inc"), contact("Cole Ltd")}, {});
        current = 2;
        keys.ext(scan::alt_e).then([&] {
            EXPECT_EQ(form_window.text(1, 1, 12), " ADD EVENT -");
            EXPECT_EQ(form_window.text(1, 5, 19), " Company: Baker Inc");
            EXPECT_EQ(form_window.attr(11, 5), 0x78);
            EXPECT_EQ(form_window.attr(11, 4), 0x0A);
        });
        press(r.date_keys);
        keys.then([&] {
            // In the row that presses Esc in the date, the form is already closed here and just
            // the browser's window is left, so the message field's help page is checked only while
            // the second window is open.
            if (pop_num == 2) {
                EXPECT_EQ(help_scr, 10) << "in the message field";
            }
        });
        press(r.message_keys);
        // By now the form has ended in every row, by the Enter that stores or by an Esc. The Esc
        // queued after this check leaves the browser, so edit_rec can return.
        keys.then([&] {
                EXPECT_EQ(pop_num, 1) << "back in the browser";
                EXPECT_EQ(help_scr, 12);
            })
            .key(esc);
        play([] { edit_rec(); });
        EXPECT_EQ(file_bytes(), bytes_of(r.stored));
    }
}

// The event is written as soon as its message is accepted, before the contact itself is stored.
// Dropping the contact later does not take the event back, and Esc in the message drops the event
// but not the contact.
TEST_F(event_forms_test, a_next_date_in_the_add_form_offers_an_event_kept_if_the_contact_is_dropped)
{
    struct row {
        const char* what;
        strokes next_keys;
        bool offered;
        strokes message_keys;
        strokes after;  // Last and Notes, then Esc in the next company
        std::vector<e> events;
        bool contact_stored;
        std::string next;  // the next date typed, as the form shows it and stores it
    };
    // Enter passes Last, Enter in the notes stores the contact, and Esc leaves the empty form that
    // follows.
    const strokes store_contact = {enter, enter, esc};
    const row rows[] = {
        {"Tab, stored, contact dropped in Last",
         {tab},
         true,
         typed("visit") + strokes{enter},
         {esc},
         {event_of("Delta", "12/22/26", "Visit")},
         false,
         today_text},
        {"typed, stored, contact dropped in the notes",
         typed("010527"),
         true,
         typed("visit") + strokes{enter},
         typed("\txy") + strokes{esc},
         {event_of("Delta", "01/05/27", "Visit")},
         false,
         "01/05/27 Tue"},
        {"typed, stored, contact stored",
         typed("010527"),
         true,
         typed("visit") + strokes{enter},
         store_contact,
         {event_of("Delta", "01/05/27", "Visit")},
         true,
         "01/05/27 Tue"},
        {"Esc in the message: no event, the form goes on",
         typed("010527"),
         true,
         typed("vi") + strokes{esc},
         store_contact,
         {},
         true,
         "01/05/27 Tue"},
        {"a blank date offers nothing", {enter}, false, {}, store_contact, {}, true, ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        fresh_keys();
        given_family({contact("Able Co")}, {});
        // Company, then Enter through street .. written: every field left empty.
        press(typed("Delta") + strokes(11, enter) + r.next_keys);
        keys.then([&] {
            // Two windows mean the event form lies over the add form. A failed ASSERT leaves just
            // this lambda, not the test, so the remaining strokes are still played.
            ASSERT_EQ(pop_num, r.offered ? 2 : 1);
            if (!r.offered)
                return;
            EXPECT_EQ(form_window.text(1, 1, 12), " ADD EVENT -");
            EXPECT_EQ(form_window.text(1, 4, 22), "    Date: " + r.next);
            EXPECT_EQ(form_window.text(1, 5, 15), " Company: Delta");
            // The date is at rest and the message is being typed: date and company come from the
            // contact form, and only the message is asked for.
            EXPECT_EQ(form_window.attr(11, 4), 0x78);
            EXPECT_EQ(form_window.attr(11, 6), 0x0A);
            EXPECT_EQ(help_scr, 11);
        });
        press(r.message_keys + r.after);
        play([] { add_rec(); });
        EXPECT_EQ(file_bytes(), bytes_of(r.events));
        // Builds the contact as it should be stored: the typed company, the next date with its
        // weekday, and the other fields empty. It joins the expected file only in the rows that
        // store it; otherwise "Able Co" must stand there alone.
        profile delta = blank_contact("Delta");
        put_text(delta.next, r.next);
        std::vector<profile> contacts = {contact("Able Co")};
        if (r.contact_stored)
            contacts.push_back(delta);
        EXPECT_EQ(contact_bytes(), contact_bytes_of(contacts));
    }
}

TEST_F(event_forms_test, alt_v_finds_the_contact_by_its_exact_company)
{
    struct row {
        const char* company;  // of the event
        uint32_t found;       // 0: not in the database
    };
    const row rows[] = {
        {"Acme Tools", 2}, {"Baker Inc", 3},  // the last of the list
        {"acme tools", 0},                    // the comparison is exact
        {"Acme", 0},                          // the blanks after it count
        {"Aardvark", 0},                      // before the first
        {"Zeta", 0},                          // after the last
    };
    // Longer than the 44 characters the view has room for, so the check of the event line also
    // shows where the message is cut.
    const std::string message = "Bring the catalogue and the price list for the spring range";
    for (const row& r : rows) {
        SCOPED_TRACE(r.company);
        fresh_keys();
        profile acme = contact("Acme Tools", "12/29/26");
        put_text(acme.notes, "Prefers mornings");
        given_family(
            {contact("Able Co"), acme, contact("Baker Inc")},
            {event_of("Able Co", "12/01/26", "first"), event_of(r.company, "12/05/26", message)});
        // Contact 1 is never the one looked up, so a successful look-up must change current and a
        // failed one must leave it at 1. The event to look up is the second, as the first belongs
        // to "Able Co".
        current = 1;
        event_current = 2;
        std::string legend;
        // The legend is read here, from inside the key script, because the list draws it only once
        // edit_events runs, and Alt-V then replaces it. The later check compares against this
        // copy.
        keys.then([&] { legend = screen_text(1, 25, 80); })
            .ext(scan::alt_v)
            .then([&] {
                if (r.found == 0) {
                    EXPECT_EQ(notice_window.text(2, 1, 24), "Company not in database!");
                    EXPECT_EQ(notice_window.attr(2, 1), 0x4F);
                    EXPECT_EQ(notice_window.attr(1, 1), 0x44);
                    EXPECT_EQ(screen_text(29, 25, 23), "Press a key to continue");
                    EXPECT_EQ(help_scr, 20);
                    return;
                }
                profile shown = r.found == 2 ? acme : contact("Baker Inc");
                EXPECT_EQ(list_window.text(1, 1, 15), " VIEW CONTACT -");
                EXPECT_EQ(list_window.text(11, 4, 49), std::string(shown.company, 49));
                EXPECT_EQ(list_window.text(11, 5, 49), std::string(shown.street, 49));
                EXPECT_EQ(list_window.text(11, 6, 21), std::string(shown.city, 21));
                EXPECT_EQ(list_window.text(41, 6, 2), std::string(shown.state, 2));
                EXPECT_EQ(list_window.text(50, 6, 10), std::string(shown.zip, 10));
                EXPECT_EQ(list_window.text(11, 7, 14), std::string(shown.phone, 14));
                EXPECT_EQ(list_window.text(11, 9, 49), std::string(shown.contact, 49));
                EXPECT_EQ(list_window.text(11, 12, 12), std::string(shown.initial, 12));
                EXPECT_EQ(list_window.text(11, 13, 12), std::string(shown.next, 12));
                EXPECT_EQ(list_window.text(11, 15, 49), std::string(shown.notes, 49));
                EXPECT_EQ(list_window.attr(11, 4), 0x78);
                // The event line fills 59 columns: a blank, the 12 characters of the date, two
                // blanks and the first 44 characters of the message.
                EXPECT_EQ(list_window.text(1, 19, 59), " 12/05/26 Sat  " + message.substr(0, 44));
                EXPECT_EQ(list_window.attr(2, 19), 0x74);
                EXPECT_EQ(help_scr, 5);
            })
            .key('x');
        // The 'x' before this closes the notice or the contact view, whichever was open, and both
        // lead back to the event list with its legend and help page.
        keys.then([&] {
                EXPECT_EQ(pop_num, 1);
                EXPECT_EQ(screen_text(1, 25, 80), legend) << "the list's legend is back";
                EXPECT_EQ(help_scr, 2);
            })
            .key(esc);
        play([] { edit_events(); });
        EXPECT_EQ(current, r.found == 0 ? 1u : r.found);
    }
}

// The company list is in the order contacts were inserted (upper-cased), so a look-up that
// stopped at the first name greater in byte order would miss ACME after Abel.
TEST_F(event_forms_test, alt_v_finds_a_company_the_byte_order_would_place_earlier)
{
    // In byte order 'C' comes before 'b', so "Abel" is already greater than "ACME", although
    // upper-cased ABEL rightly stands first. The look-up has to go past it to reach the second
    // contact.
    given_family({contact("Abel"), contact("ACME")}, {event_of("ACME", "12/05/26", "Order paper")});
    current = 1;
    event_current = 1;
    keys.ext(scan::alt_v)
        .then([&] { EXPECT_EQ(list_window.text(1, 1, 15), " VIEW CONTACT -"); })
        .key('x')
        .key(esc);
    play([] { edit_events(); });
    EXPECT_EQ(current, 2u);
}
}  // namespace

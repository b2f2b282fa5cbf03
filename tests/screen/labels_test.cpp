// Mailing labels and envelopes, printed byte for byte; envelopes from the three screens that
// print them on Alt-P.
#include "quillmar/print/labels.h"

#include "platform/keys.h"
#include "quillmar/print/envelope.h"
#include "quillmar/screens/browser.h"
#include "quillmar/screens/event_list.h"
#include "quillmar/screens/todays_events.h"
#include "tests/screen/print_fixture.h"

namespace {
// Checks label and envelope printing by scripting keys, running the real screen function through
// print(), and comparing the whole printout with bytes that label() and envelope() build from the
// same contact records. A test sets up the family, the program's globals and any check to run
// between keys before it calls print(), since the script is used up there. The screens share
// globals such as current, event_current, help_scr and printer_error_flag, so the tests also check
// what a run leaves in them. The later tests make the printer fail at its open or at the end of a
// job and follow how Esc unwinds the run.
class labels_test : public print_screens {
protected:
    void SetUp() override
    {
        print_screens::SetUp();
        // One contact gets a contact name and the other does not, so both shapes of the address
        // block are compared.
        put_text(acme.contact, "Pat Acme");
        put_text(baker.contact, "");
    }

    // One label: its text lines with the label margin, then `feeds` line feeds.
    static std::string label(const profile& p, const std::string& margin, int feeds)
    {
        // Fields are copied by width, not up to a NUL, so their padding blanks are part of the
        // comparison. Each line ends in LF then CR, in that order.
        std::string text;
        if (p.contact[0] != ' ')
            text += margin + std::string(p.contact, 49) + "\n\r";
        text += margin + std::string(p.company, 49) + "\n\r";
        text += margin + std::string(p.street, 49) + "\n\r";
        // City, state and zip take 21 + 2 + 2 + 2 + 10 = 37 characters after the margin.
        text += margin + std::string(p.city, 21) + "  " + std::string(p.state, 2) + "  " +
                std::string(p.zip, 10) + "\n\r";
        return text + times(feeds, "\n");
    }

    // The return address of the settings, blank-padded as start-up copies it.
    static void return_address()
    {
        // Call this before print(): the screen prints these globals and envelope() reads them
        // back. City and state must stay in step with the literal "Port Townsend  WA " there.
        put_text(user_name, "Quill Office Supplies");
        put_text(user_street, "9 Harbour Road");
        put_text(user_city, "Port Townsend");
        put_text(user_state, "WA");
        put_text(user_zip, "98368");
    }
    // The envelope of `p`: the return address from the left edge, the addressee indented.
    static std::string envelope(const profile& p)
    {
        const std::string indent(28, ' ');
        std::string text = "\n\n\r" + std::string(user_name, 50) + "\n\r" +
                           std::string(user_street, 50) + "\n\rPort Townsend  WA " +
                           std::string(user_zip, 10) + "\n\n\n\n\n\n\n\r";
        if (p.contact[0] != ' ')
            text += indent + std::string(p.contact, 49) + "\n\r";
        // Unlike a label, the envelope trims the city, puts one blank before the zip and ends in a
        // form feed.
        return text + indent + std::string(p.company, 49) + "\n\r" + indent +
               std::string(p.street, 49) + "\n\r" + indent + trimmed(std::string(p.city, 21)) +
               "  " + std::string(p.state, 2) + " " + std::string(p.zip, 10) + "\f";
    }

    profile acme = contact("Acme Tools");
    profile baker = contact("Baker Supply");
};

TEST_F(labels_test, labels_fill_lines_per_label_and_the_test_label_repeats_until_y)
{
    struct row {
        std::string lines_per_label;
        int feeds_with_contact, feeds_without;
    };
    // With 6 lines per label, 6 + 1 - 4 = 3 feeds follow a label with a contact and 6 + 1 - 3 = 4
    // one without. With 2, the sums are -1 and 0, so neither gets a feed.
    const row rows[] = {
        {"6", 3, 4},  // 4 or 3 text lines, then line feeds up to lines per label + 1
        {"2", 0, 0},  // fewer lines per label than text lines: no line feed
    };
    for (const row& r : rows) {
        fresh_keys();
        // The printout is compared whole, so output left from the previous row would fail this
        // one.
        std::filesystem::remove(drive.path("prn.txt"));
        given_family({acme, baker}, {});
        // The 5 answers the margin field and the second number the lines per label.
        keys.text("a5\r" + r.lines_per_label + "\r");
        keys.then([] { EXPECT_EQ(screen_text(31, 15, 18), "Did label line up?"); });
        keys.key('n');  // the same first label again
        // A capital Y is accepted too. The run then goes on with the second contact, so the
        // accepted test label counts as the first contact's label.
        keys.key('Y');
        print(print_labels);
        const std::string margin(5, ' ');
        EXPECT_EQ(printed(), job(label(acme, margin, r.feeds_with_contact)) +
                                 job(label(acme, margin, r.feeds_with_contact)) +
                                 job(label(baker, margin, r.feeds_without)))
            << "each test label is a job of its own; no form feed at the end";
        EXPECT_EQ(help_scr, 24);
    }
}

TEST_F(labels_test, a_margin_or_line_count_of_zero_or_no_number_is_asked_again)
{
    given_family({acme}, {});
    keys.text("c");
    // 0 and x are each refused before 3 is taken; the second field then refuses a bare Enter and 0
    // before it takes 1.
    keys.text("0\rx\r3\r");
    keys.then([] { EXPECT_EQ(screen_text(46, 13, 2), "3 ") << "the margin shown at rest"; });
    keys.text("\r0\r1\r");
    press({0, scan::down, enter});  // the one contact of the pick list
    keys.key('y');
    print(print_labels);
    EXPECT_EQ(printed(), job(label(acme, "   ", 0)));
}

TEST_F(labels_test, a_family_without_contacts_says_so_and_prints_nothing)
{
    given_family({}, {});
    keys.key('b');
    keys.then([] {
        // The box from column 26 to 55, 25 columns either side of it; the text centred in it.
        EXPECT_EQ(screen_text(30, 13, 22), "There are no contacts!");
        // The frame stands in columns 27 and 54, leaving 26 cells inside; 22 characters of text
        // leave two blanks on each side, and these are the ones next to the text.
        EXPECT_EQ(screen_text(29, 13, 1) + screen_text(52, 13, 1), "  ");
        EXPECT_EQ(cell_char(27, 12), 0xDA);
        EXPECT_EQ(cell_char(54, 12), 0xBF);
        // The high four bits of an attribute hold the background, here 4, red.
        EXPECT_EQ(cell_attr(26, 13) >> 4, 4) << "the box's left column";
        EXPECT_EQ(cell_attr(55, 13) >> 4, 4) << "the box's right column";
    });
    keys.key(enter);
    print(print_labels);
    EXPECT_TRUE(nothing_printed());
    EXPECT_EQ(pop_num, 0);
}

TEST_F(labels_test, esc_in_a_layout_field_prints_nothing)
{
    given_family({acme}, {});
    keys.text("a4\r");
    // The margin is already accepted, so Esc falls in the lines-per-label field.
    keys.key(esc);
    print(print_labels);
    EXPECT_TRUE(nothing_printed());
    EXPECT_EQ(help_scr, 24);
}

TEST_F(labels_test, the_envelope_of_the_browser_is_for_the_contact_shown)
{
    return_address();
    given_family({acme, baker}, {});
    current = 1;
    // A 0 before a scan code makes it an extended key; Esc then leaves the browser.
    press({0, scan::alt_p, esc});
    print(edit_rec);
    EXPECT_EQ(printed(), job(envelope(acme)));
}

TEST_F(labels_test, the_envelope_of_an_event_is_for_its_company_which_becomes_current)
{
    return_address();
    given_family({acme, baker}, {event_of("Acme Tools", "12/01/26", "first"),
                                 event_of("Baker Supply", "12/02/26", "second")});
    struct row {
        std::function<void()> screen;
        const char* name;
    };
    const row rows[] = {{edit_events, "event list"}, {days_events, "today's events"}};
    for (const row& r : rows) {
        fresh_keys();
        std::filesystem::remove(drive.path("prn.txt"));
        // The first screen leaves current at 2. Without this reset the second row could pass
        // without its screen looking up the company.
        current = 1;
        event_current = 1;
        press({0, scan::down, 0, scan::alt_p, esc});
        print(r.screen);
        EXPECT_EQ(printed(), job(envelope(baker))) << r.name;
        EXPECT_EQ(current, 2u) << r.name;
    }
}

TEST_F(labels_test, an_event_company_spelt_otherwise_is_not_in_the_database)
{
    return_address();
    // Only the case differs from contact 2, so the lookup must compare exactly, and a failed one
    // must leave current alone.
    given_family({acme, baker}, {event_of("BAKER SUPPLY", "12/02/26", "capitals")});
    current = 1;
    press({0, scan::alt_p});
    keys.then([] { EXPECT_EQ(notice_window.text(2, 1, 24), "Company not in database!"); });
    keys.key('x');
    keys.key(esc);
    print(edit_events);
    EXPECT_TRUE(nothing_printed());
    EXPECT_EQ(current, 1u);
}

TEST_F(labels_test, without_envelope_capability_alt_p_does_nothing)
{
    envelope_capability = 0;
    given_family({acme}, {});
    std::string browser_screen;
    // Taken before Alt-P is read and compared after it, so even a notice or a changed legend would
    // show.
    keys.then([&] { browser_screen = all_cells(); });
    press({0, scan::alt_p});
    keys.then([&] { EXPECT_EQ(all_cells(), browser_screen); });
    keys.key(esc);
    print(edit_rec);
    EXPECT_TRUE(nothing_printed());
}
TEST_F(labels_test, a_printer_given_up_at_the_test_label_ends_the_run)
{
    // The directory does not exist, so the printer file cannot be opened.
    print_to("offline/prn.txt");
    given_family({acme, baker}, {});
    keys.text("a5\r6\r");
    keys.then([] { EXPECT_TRUE(device_error_shown()) << "at the contact line of the test label"; });
    keys.key(esc);  // no "Did label line up?" follows
    print(print_labels);
    EXPECT_EQ(printer_error_flag, 0);
    EXPECT_EQ(pop_num, 0);
    EXPECT_EQ(help_scr, 24);
    EXPECT_FALSE(std::filesystem::exists(drive.path("offline")));
}

TEST_F(labels_test, a_printer_given_up_at_the_end_of_the_test_label_ends_the_run_at_the_next_test)
{
    // The command takes the label and fails only as it ends, past the label's own tests.
    print_to("|cat >> '" + drive.path("labels.out").string() + "'; exit 1");
    // cat appends the whole label before the command exits with 1, so the bytes arrive although
    // the job fails.
    given_family({acme, baker}, {});
    keys.text("a5\r6\r");
    keys.then([] { EXPECT_TRUE(device_error_shown()) << "as the test label's job ends"; });
    keys.key(esc);
    keys.then([] { EXPECT_EQ(screen_text(31, 15, 18), "Did label line up?"); });
    // The question still appears after Esc because the label's own tests had passed; answering n
    // leads to the open that ends the run.
    keys.key('n');  // the next test label's open finds the printer given up
    print(print_labels);
    EXPECT_EQ(drive.read("labels.out"), job(label(acme, std::string(5, ' '), 3)))
        << "one test label, no second one";
    EXPECT_EQ(printer_error_flag, 0);
    EXPECT_EQ(pop_num, 0);
    EXPECT_EQ(help_scr, 24);
}

TEST_F(labels_test, a_printer_given_up_at_the_envelope_prints_nothing_more)
{
    return_address();
    print_to("offline/prn.txt");
    given_family({acme}, {});
    press({0, scan::alt_p});
    keys.then([] { EXPECT_TRUE(device_error_shown()) << "at the first line feed"; });
    keys.key(esc);
    keys.then([&] {
        // The flag must be clear again by the time the browser waits for a key, or the next
        // envelope would be given up as well.
        EXPECT_EQ(printer_error_flag, 0);
        EXPECT_EQ(screen_text(1, 25, 10), " Esc Menu ") << "the browser's legend is back";
        // With the directory in place the same printer path can be opened, so the second Alt-P
        // succeeds.
        std::filesystem::create_directory(drive.path("offline"));
    });
    press({0, scan::alt_p, esc});  // the next envelope prints in full
    print(edit_rec);
    // Exactly one envelope: the failed attempt must leave nothing behind to be printed later.
    EXPECT_EQ(printed("offline/prn.txt"), job(envelope(acme)));
}
}  // namespace

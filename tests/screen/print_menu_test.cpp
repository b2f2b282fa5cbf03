// The print menu, the contact list report and the page model it shares with the other reports,
// and the printer faults as the user meets them: each printout compared byte for byte.
#include "quillmar/print/print_menu.h"

#include <cstring>
#include <filesystem>

#include "platform/keys.h"
#include "quillmar/print/contact_list.h"
#include "tests/screen/print_fixture.h"

namespace {
class print_menu_test : public print_screens {
protected:
    // The contact list's head on a fresh page with the delivered settings (a left margin of
    // five blanks unless given), up to its rule.
    static std::string list_head(const std::string& margin = "     ")
    {
        return top_of_page() + "\n\r" + margin + "List of companies in contact database as of " +
               std::string(today) + ".\n\r" + margin + rule_of(57) + "\n\r";
    }
    static std::string list_line(const std::string& company, const std::string& next = "",
                                 const std::string& margin = "     ")
    {
        return "\n\r" + margin + padded_to(company, 49) + (next.empty() ? "" : "Next: " + next);
    }
};

TEST_F(print_menu_test, the_contact_list_prints_each_company_and_its_next_date)
{
    struct row {
        std::vector<profile> contacts;
        std::string body;
    };
    const row rows[] = {
        {{}, ""},  // the head, the title and the rule only
        {{contact("Acme Tools", "01/05/27"), contact("Baker Supply")},
         list_line("Acme Tools", "01/05/27 Tue") + list_line("Baker Supply")},
    };
    for (const row& r : rows) {
        // Reports are added to the end of the printer file, so without this the second case would
        // also find the first one's job.
        std::filesystem::remove(drive.path("prn.txt"));
        printing::line = 1;
        given_family(r.contacts, {});
        print(print_list);
        EXPECT_EQ(printed(), job(list_head() + r.body + "\f"));
        EXPECT_EQ(printing::line, 1) << "the eject leaves the paper at the top of a page";
    }
}

// The margin is left_margin blanks before the text of every line, 20 at the most: the program
// file's byte can hold more than setup lets through.
TEST_F(print_menu_test, the_left_margin_takes_its_blanks_up_to_twenty)
{
    struct row {
        int left_margin;
        int blanks;
    };
    const row rows[] = {{20, 20}, {19, 19}, {21, 20}, {0, 0}};
    given_family({contact("Acme Tools")}, {});
    for (const row& r : rows) {
        SCOPED_TRACE(r.left_margin);
        std::filesystem::remove(drive.path("prn.txt"));
        left_margin = r.left_margin;
        print(print_list);
        const std::string margin(static_cast<std::size_t>(r.blanks), ' ');
        EXPECT_EQ(printed(), job(list_head(margin) + list_line("Acme Tools", "", margin) + "\f"));
    }
}

TEST_F(print_menu_test, the_54th_body_line_breaks_the_page_with_a_form_feed_and_the_top_margin)
{
    std::vector<profile> contacts;
    for (int k = 1; k <= 52; ++k)
        contacts.push_back(contact("Company " + std::to_string(100 + k)));
    given_family(contacts, {});
    print(print_list);
    // The title takes 3 body lines, so the 51st company is the 54th line of the page.
    std::string expected = list_head();
    for (int k = 1; k <= 51; ++k)
        expected += list_line("Company " + std::to_string(100 + k));
    // The title is not repeated after the break: the second page holds its margin, company 152 and
    // the closing form feed.
    expected += page_break() + list_line("Company 152") + "\f";
    EXPECT_EQ(printed(), job(expected));
}

// A family of many pages, read in blocks and written a page at a time: every company once, in
// order, each page of 54 body lines, the last page's lines and the eject included.
TEST_F(print_menu_test, a_family_of_many_pages_prints_every_company_on_its_page)
{
    std::vector<profile> contacts;
    for (int k = 1; k <= 1300; ++k)
        contacts.push_back(contact("Company " + std::to_string(10000 + k)));
    given_family(contacts, {});
    print(print_list);
    std::string expected = list_head();
    int on_page = 3;  // the title's lines
    for (int k = 1; k <= 1300; ++k) {
        if (on_page == 54) {
            expected += page_break();
            on_page = 0;
        }
        expected += list_line("Company " + std::to_string(10000 + k));
        ++on_page;
    }
    EXPECT_EQ(printed(), job(expected + "\f"));
}

TEST_F(print_menu_test, without_hard_page_breaks_pages_are_parted_by_the_top_margin_alone)
{
    short_page();
    hard_page_break = 0;
    given_family({contact("A1"), contact("A2"), contact("A3")}, {});
    print(print_list);
    // Body of 5 lines: title (3), A1, A2; then the next page's margin.
    std::string head = "\n\n\n\r  List of companies in contact database as of " +
                       std::string(today) + ".\n\r  " + rule_of(57) + "\n\r";
    auto line = [](const std::string& company) { return "\n\r  " + padded_to(company, 49); };
    // Here the break is just top_margin - 1 = 2 line feeds; the form feed at the end is the eject,
    // which hard_page_break does not govern.
    EXPECT_EQ(printed(), job(head + line("A1") + line("A2") + "\n\n" + line("A3") + "\f"));
}

TEST_F(print_menu_test, a_report_that_does_not_eject_is_followed_on_the_same_page)
{
    eject_page_when_done = 0;
    given_family({contact("Acme Tools"), contact("Baker Supply")}, {});
    // Each 1 prints a full report and comes back to the menu; Esc then leaves it.
    keys.text("11").key(esc);
    print(print_menu);
    // The second report starts with two blank line feeds instead of the five of a fresh page; the
    // third line feed belongs to its title.
    std::string second = "\n\n\n\r     List of companies in contact database as of " +
                         std::string(today) + ".\n\r     " + rule_of(57) + "\n\r" +
                         list_line("Acme Tools") + list_line("Baker Supply");
    // Two jobs, not one long text, because each report opens the printer anew and so sends its own
    // carriage return.
    EXPECT_EQ(printed(),
              job(list_head() + list_line("Acme Tools") + list_line("Baker Supply")) + job(second));
    // Starting from 1: title 3, companies 2, gap 2, title 3, companies 2, which makes 13. The
    // first page's margin line feeds are not counted.
    EXPECT_EQ(printing::line, 1 + 3 + 2 + 2 + 3 + 2);
}

TEST_F(print_menu_test, a_top_margin_of_one_line_writes_no_margin_line_feed)
{
    // A margin of n lines gives n - 1 line feeds, so 1 gives none and the title's own line feed
    // comes first.
    top_margin = 1;
    given_family({}, {});
    print(print_list);
    EXPECT_EQ(printed(), job("\n\r     List of companies in contact database as of " +
                             std::string(today) + ".\n\r     " + rule_of(57) + "\n\r\f"));
}

TEST_F(print_menu_test,
       the_menu_ignores_other_keys_and_gives_back_its_screen_after_a_report_and_help)
{
    given_family({contact("Acme Tools")}, {});
    std::string menu_screen;
    keys.then([&] {
        // Taken while the menu waits for its first key, as the reference for both later
        // comparisons.
        menu_screen = all_cells();
        EXPECT_EQ(text_at(25, 9, 30), "          PRINT MENU          ");
        EXPECT_EQ(text_at(25, 12, 30), "      1 - List Contacts       ") << "entries from row 4";
        EXPECT_EQ(text_at(1, 25, 16), " Esc Main Menu  ");
    });
    // If x, 9 or F2 started a report, the final comparison would find more than one job in the
    // file.
    keys.text("x9");
    keys.ext(scan::f2);
    keys.key('1');
    keys.then([&] { EXPECT_EQ(all_cells(), menu_screen) << "after the contact list"; });
    keys.ext(scan::f1);
    keys.then([] { EXPECT_EQ(text_at(6, 3, 18), " PRINTER FUNCTIONS") << "help page 24"; });
    keys.key(esc);  // leaves the help page
    keys.then([&] { EXPECT_EQ(all_cells(), menu_screen) << "after help"; });
    keys.key(esc);
    print(print_menu);
    EXPECT_EQ(printed(), job(list_head() + list_line("Acme Tools") + "\f")) << "one report only";
    EXPECT_EQ(pop_num, 0);
    EXPECT_EQ(text_at(1, 25, 12), " Esc Exit   ") << "the main menu's legend is back";
}

TEST_F(print_menu_test, a_printer_that_cannot_be_opened_asks_at_the_first_margin_line_feed)
{
    // The directory does not exist yet, so the file cannot be created and the open fails.
    print_to("offline/prn.txt");
    given_family({contact("Acme Tools")}, {});
    keys.key('1');
    keys.then([&] {
        EXPECT_TRUE(device_error_shown());
        EXPECT_FALSE(std::filesystem::exists(drive.path("offline")));
        std::filesystem::create_directory(drive.path("offline"));  // the printer is put right
    });
    // The c answers the fault window and the Esc leaves the menu.
    keys.key('c').key(esc);
    print(print_menu);
    EXPECT_EQ(printed("offline/prn.txt"), job(list_head() + list_line("Acme Tools") + "\f"))
        << "C goes on from the failed line, nothing lost";
}

TEST_F(print_menu_test, esc_at_the_device_error_stops_the_report_and_the_next_one_prints)
{
    print_to("offline/prn.txt");
    given_family({contact("Acme Tools")}, {});
    keys.key('1');
    keys.then([] { EXPECT_TRUE(device_error_shown()); });
    keys.key(esc);  // gives the printer up: the report writes nothing more
    keys.then([&] {
        EXPECT_EQ(printer_error_flag, 0) << "no report leaves the flag set";
        EXPECT_FALSE(device_error_shown());
        std::filesystem::create_directory(drive.path("offline"));
    });
    // The second report must come out whole, from its opening carriage return on, with nothing of
    // the first before it.
    keys.key('1').key(esc);
    print(print_menu);
    EXPECT_EQ(printed("offline/prn.txt"), job(list_head() + list_line("Acme Tools") + "\f"));
}

TEST_F(print_menu_test, after_esc_the_rest_of_a_report_is_dropped_without_asking_until_its_end)
{
    // No margin line feed: the first fault is at a body line, and no test of the flag follows
    // in the whole report.
    top_margin = 1;
    struct row {
        const char* name;
        std::string target;
    };
    const row rows[] = {
        {"a printer that is not there", "offline/prn.txt"},
        {"a command that fails at once", "|false"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        keys = headless_backend();
        print_to(r.target);
        std::vector<profile> many;
        for (int k = 0; k < 30; ++k)
            many.push_back(contact("Company " + std::to_string(100 + k)));
        given_family(many, {});
        keys.key('1');
        keys.then([] { EXPECT_TRUE(device_error_shown()) << "at the title's line feed"; });
        keys.key(esc);  // the one answer: the 30 lines after it ask nothing
        keys.then([] {
            EXPECT_FALSE(device_error_shown());
            EXPECT_EQ(printer_error_flag, 0) << "no report leaves the flag set";
        });
        keys.key(esc);
        print(print_menu);
    }
}

TEST_F(print_menu_test, a_command_that_fails_at_its_end_asks_once_and_the_next_report_prints)
{
    // cat takes everything it is sent, so no write fails; the exit status 1 shows only when the
    // pipe is closed.
    print_to("|cat > /dev/null; exit 1");
    given_family({contact("Acme Tools")}, {});
    keys.key('1');
    keys.then([&] {
        EXPECT_TRUE(device_error_shown()) << "after the report's last line";
        // Changed while the fault window is open, so the second report goes to the file.
        print_to("prn.txt");
    });
    keys.key(esc);
    keys.then([] { EXPECT_EQ(printer_error_flag, 0); });
    keys.key('1').key(esc);
    print(print_menu);
    EXPECT_EQ(printed(), job(list_head() + list_line("Acme Tools") + "\f"));
}

TEST_F(print_menu_test, the_default_route_sends_lp_the_list_as_utf8_lines)
{
    // A stand-in lp, first on the PATH, that keeps what it is given.
    drive.write("bin/lp", "#!/bin/sh\ncat > '" + drive.path("lp.in").string() + "'\n");
    // The script needs the execute bit to be run as a command.
    std::filesystem::permissions(drive.path("bin/lp"), std::filesystem::perms::owner_all);
    const std::string saved_path = std::getenv("PATH");
    setenv("PATH", (drive.path("bin").string() + ":" + saved_path).c_str(), 1);
    unsetenv("QUILLMAR_PRN");
    top_margin = 2;
    left_margin = 1;
    given_family({contact("Caf\x82 M\x81ller")}, {});
    print(print_list);
    // TearDown restores HOME but not PATH, so the test must put it back itself.
    setenv("PATH", saved_path.c_str(), 1);
    std::string rule_utf8;
    // The line character takes several bytes in UTF-8, so it is appended as a string 57 times.
    for (int k = 0; k < 57; ++k)
        rule_utf8 += "─";
    // Unlike the printer file, lp gets no carriage return after a line feed. Padding counts
    // characters, not UTF-8 bytes: "Café Müller" is 11, leaving 38 blanks.
    EXPECT_EQ(drive.read("lp.in"), "\r\r\n\r\n List of companies in contact database as of " +
                                       std::string(today) + ".\r\n " + rule_utf8 +
                                       "\r\n\r\n Café Müller" + std::string(49 - 11, ' ') + "\f");
}
TEST_F(print_menu_test, control_bytes_of_a_damaged_field_print_as_blanks)
{
    profile damaged = contact("Acme Tools");
    // Exactly the 12 characters are copied over the stored name, without the literal's closing
    // zero.
    std::memcpy(damaged.company, "Ac\fme\nTo\rols", 12);  // a form feed, a line feed, a CR
    given_family({damaged}, {});
    print(print_list);
    // Each control byte becomes one blank, so the name keeps its 12 columns and the padding still
    // ends at 49.
    EXPECT_EQ(printed(), job(list_head() + list_line("Ac me To ols") + "\f"))
        << "a damaged record cannot move the paper";
}
}  // namespace

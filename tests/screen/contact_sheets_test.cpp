// Contact sheets: the field selection screen, all / range / individual contacts, the range
// choice, and the sheets as printed, byte for byte.
#include "quillmar/print/contact_sheets.h"

#include <algorithm>

#include "platform/keys.h"
#include "quillmar/print/print_range.h"
#include "tests/screen/print_fixture.h"

namespace {
// Runs the contact printing screens on scripted keys and compares the printer output with text
// rebuilt here from the same profiles. A test stores a family of contacts, queues the keys for the
// selection screen and for the lists and prompts behind it, and only then calls print, which works
// through the queue. Checks queued with keys.then run at their place among the keys, so they see a
// screen that is gone once print returns. The keys, the line counter, the current contact and the
// printer file are shared state, so tests that loop over rows set up again what the row before has
// changed.
class contact_sheets_test : public print_screens {
protected:
    // A sheet line: the delivered margin, the label, the field as stored.
    static std::string sheet_line(const char* label, const char* field, std::size_t size)
    {
        // The count is size - 1 so that the closing NUL of the array stays out, while the padding
        // inside the field is kept and compared too.
        return "\n\r     " + std::string(label) + std::string(field, size - 1);
    }
    // The 16 lines of a sheet with every field.
    static std::string full_sheet(const profile& p)
    {
        // Thirteen labelled lines and the three from notes_lines make the 16. The labels are
        // padded to nine characters, so the values start in one column.
        return sheet_line("Company: ", p.company, sizeof p.company) +
               sheet_line(" Street: ", p.street, sizeof p.street) +
               sheet_line("   City: ", p.city, sizeof p.city) +
               sheet_line("  State: ", p.state, sizeof p.state) +
               sheet_line("    Zip: ", p.zip, sizeof p.zip) +
               sheet_line("  Phone: ", p.phone, sizeof p.phone) +
               sheet_line("Contact: ", p.contact, sizeof p.contact) +
               sheet_line(" Direct: ", p.direct, sizeof p.direct) +
               sheet_line("    Fax: ", p.fax, sizeof p.fax) +
               sheet_line("Initial: ", p.initial, sizeof p.initial) +
               sheet_line("Written: ", p.written, sizeof p.written) +
               sheet_line("   Next: ", p.next, sizeof p.next) +
               sheet_line("   Last: ", p.last, sizeof p.last) + notes_lines(p);
    }
    // Cuts the 147 characters of the notes at 0, 49 and 98. The continuation rows begin with 14
    // blanks, as wide as the margin and label of the first row, which keeps the text aligned.
    static std::string notes_lines(const profile& p)
    {
        return "\n\r       Notes: " + std::string(p.notes, 49) + "\n\r              " +
               std::string(p.notes + 49, 49) + "\n\r              " + std::string(p.notes + 98, 49);
    }
    // Builds the line from a plain name instead of a profile, padded to the 49 characters that the
    // field holds on the sheet.
    static std::string company_line(const std::string& company)
    {
        return "\n\r     Company: " + padded_to(company, 49);
    }

    // The selection screen's keys, then the printing.
    void select(const std::string& typed)
    {
        // This only queues the keys. Keys for a later list or prompt must be queued after this
        // call and before print.
        keys.text(typed);
        keys.key(enter);
    }
};

TEST_F(contact_sheets_test, r_prints_sixteen_lines_and_a_blank_line_for_every_contact)
{
    const profile acme =
        with_notes(contact("Acme Tools", "01/05/27"), "Called about the spring order");
    const profile baker = contact("Baker Supply");
    given_family({acme, baker}, {});
    select("r");
    print(print_contacts);
    // All contacts on a fresh page start with a page break, and end without an eject.
    EXPECT_EQ(printed(), job(page_break() + full_sheet(acme) + "\n" + full_sheet(baker) + "\n"));
    EXPECT_EQ(printing::line, 1 + 17 + 17) << "each sheet's blank line is a line of the page";
    EXPECT_EQ(help_scr, 24);
}

// The key s leaves no field selected, so each of the two contacts adds just its closing newline
// after the page break.
TEST_F(contact_sheets_test, with_no_field_selected_each_contact_gives_its_blank_line_only)
{
    given_family({contact("Acme Tools"), contact("Baker Supply")}, {});
    select("s");
    print(print_contacts);
    EXPECT_EQ(printed(), job(page_break() + "\n\n"));
}

// The blank line after each sheet counts as a line of the page (the body of 5 lines of the short
// page holds two sheets of the company and their blank lines, not five), and a sheet kept
// together keeps its blank line on its page.
TEST_F(contact_sheets_test, the_blank_line_after_each_sheet_takes_its_line_of_the_page)
{
    short_page();
    given_family({contact("A1"), contact("A2"), contact("A3"), contact("A4"), contact("A5")}, {});
    select("sd");
    print(print_contacts);
    auto sheet = [](const char* company) { return "\n\r  Company: " + padded_to(company, 49) + "\n"; };
    const std::string page_break = "\f\n\n";
    EXPECT_EQ(printed(), job(page_break + sheet("A1") + sheet("A2") + page_break + sheet("A3") +
                             sheet("A4") + page_break + sheet("A5")));
    EXPECT_EQ(printing::line, 3);
}

// A page body of no line (12 lines, margins 6 and 6): one page test per line, printed or left
// out, so one contact's 8 default fields and 6 others give 14 page breaks after the two of the
// report's head and the sheet's start, not two for each printed line.
TEST_F(contact_sheets_test, a_page_body_of_no_line_breaks_the_page_once_per_line)
{
    lines_per_page = 12;
    top_margin = 6;
    bottom_margin = 6;
    given_family({contact("Acme Tools")}, {});
    select("");
    print(print_contacts);
    const std::string text = printed();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), 16);
}

TEST_F(contact_sheets_test, a_sheet_is_kept_on_one_page_unless_splitting_is_allowed)
{
    const profile acme = with_notes(contact("Acme Tools", "01/05/27"), "Notes");
    // The default fields with the street and the notes: 12 lines.
    const std::string first_ten = sheet_line("Company: ", acme.company, sizeof acme.company) +
                                  sheet_line(" Street: ", acme.street, sizeof acme.street) +
                                  sheet_line("   City: ", acme.city, sizeof acme.city) +
                                  sheet_line("  State: ", acme.state, sizeof acme.state) +
                                  sheet_line("    Zip: ", acme.zip, sizeof acme.zip) +
                                  sheet_line("  Phone: ", acme.phone, sizeof acme.phone) +
                                  sheet_line("Contact: ", acme.contact, sizeof acme.contact) +
                                  sheet_line(" Direct: ", acme.direct, sizeof acme.direct) +
                                  sheet_line("   Next: ", acme.next, sizeof acme.next) +
                                  "\n\r       Notes: " + std::string(acme.notes, 49);
    const std::string last_two = "\n\r              " + std::string(acme.notes + 49, 49) +
                                 "\n\r              " + std::string(acme.notes + 98, 49);
    struct row {
        int split;
        int line;  // before the report: its gap of 2 lines leaves 54 - line - 1 of 54; a sheet
                   // of 12 lines takes 13 with the blank line after it
        std::string after_gap;
    };
    const row rows[] = {
        {0, 43, page_break() + first_ten + last_two + "\n"},  // 10 lines left
        {0, 41, page_break() + first_ten + last_two + "\n"},  // 12: its blank line makes 13
        {0, 40, first_ten + last_two + "\n" + page_break()},  // 13: the two fill the page exactly
        {1, 43, first_ten + page_break() + last_two + "\n"},
    };
    for (const row& r : rows) {
        fresh_keys();
        std::filesystem::remove(drive.path("prn.txt"));
        split_records_over_pages = r.split;
        given_family({acme}, {});
        printing::line = static_cast<int16_t>(r.line);
        select("eq");
        print(print_contacts);
        EXPECT_EQ(printed(), job("\n\n" + r.after_gap))
            << "split " << r.split << ", line " << r.line;
    }
}

// End picks A6 as the first company and Home then picks A1 as the last, so the range runs
// backwards. It counts as empty and the two ends are not swapped.
TEST_F(contact_sheets_test, a_range_whose_last_company_comes_before_its_first_prints_nothing)
{
    given_family(
        {contact("A1"), contact("A2"), contact("A3"), contact("A4"), contact("A5"), contact("A6")},
        {});
    select("b");
    press({0, scan::end, enter, 0, scan::home, enter});
    // Queued between the second choice and the answer, so it reads the prompt while it waits for
    // its key.
    keys.then([] { EXPECT_EQ(screen_text(28, 13, 21), " Print another group?"); });
    keys.key('n');
    print(print_contacts);
    EXPECT_EQ(printed(), job(top_of_page() + "\f")) << "the head and the eject only";
    // The company picked last becomes the current contact even though nothing was printed.
    EXPECT_EQ(current, 1u);
}

TEST_F(contact_sheets_test, the_short_range_list_never_ends_on_its_first_company)
{
    struct row {
        strokes first_step, end_step;
        std::vector<std::string> printed_companies;
        uint32_t last;
    };
    // Every row starts on B2, and the second list starts one company after the first choice. In
    // the second row the first choice is A1, the end list opens on B2, and Up would reach A1
    // again, but the range still ends on B2.
    const row rows[] = {
        {{enter}, {enter}, {"B2", "C3"}, 3},  // Enter at once: the next one
        {{0, scan::up, enter}, {0, scan::up, enter}, {"A1", "B2"}, 2},  // Up lands on the first
        {{0, scan::down, enter}, {0, scan::home, enter}, {}, 1},        // before the first: nothing
        {{0, scan::end, enter}, {enter}, {"D4"}, 4},  // the last company: the range is that one
    };
    for (const row& r : rows) {
        fresh_keys();
        std::filesystem::remove(drive.path("prn.txt"));
        // The counter keeps its value from the row before, and the expected output starts at the
        // top of a page, so it is set back.
        printing::line = 1;
        given_family({contact("A1"), contact("B2"), contact("C3"), contact("D4")}, {});
        // The first list opens on the current contact. The run before has moved it, and the
        // expected ranges are counted from B2.
        current = 2;
        // Here b chooses the range mode, s clears the fields and d selects the company again,
        // which leaves one line per sheet.
        select("bsd");
        press(r.first_step + r.end_step);
        keys.key('n');
        print(print_contacts);
        std::string sheets;
        for (const std::string& company : r.printed_companies)
            sheets += company_line(company) + "\n";
        EXPECT_EQ(printed(), job(top_of_page() + sheets + "\f"));
        // The end of the range becomes current, also in the row that prints nothing.
        EXPECT_EQ(current, r.last);
    }
}

TEST_F(contact_sheets_test, the_long_range_list_keeps_its_five_rows_around_the_selection)
{
    std::vector<profile> contacts;
    for (int k = 1; k <= 9; ++k)
        contacts.push_back(contact("Company " + std::to_string(k)));
    given_family(contacts, {});
    struct row {
        int downs;  // from the first company
        int bar_row;
        std::string top_company;
    };
    // The bar sits on the middle row, 6, unless the list has reached an end. Four steps down
    // select Company 5 with Company 3 on top, while seven select Company 8 with the top held at
    // Company 5, because the last five of nine must fill the rows.
    const row rows[] = {
        {0, 4, "Company 1"}, {1, 5, "Company 1"}, {4, 6, "Company 3"},
        {7, 7, "Company 5"}, {8, 8, "Company 5"},
    };
    for (const row& r : rows) {
        fresh_keys();
        // The steps are counted from the first company, so the list must open there in each row.
        current = 1;
        for (int k = 0; k < r.downs; ++k)
            press({0, scan::down});
        // Runs while the list still waits, before the Esc queued below it closes the window.
        keys.then([&] {
            EXPECT_EQ(pick_window.text(2, 4, 9), r.top_company) << r.downs;
            // All five rows are read, not just the selected one, so a bar left behind on an old
            // row shows up as well.
            for (int row_number = 4; row_number <= 8; ++row_number)
                EXPECT_EQ(pick_window.attr(2, row_number), row_number == r.bar_row ? 0x0A : 0x07)
                    << r.downs << ", row " << row_number;
            EXPECT_EQ(pick_window.text(2, r.bar_row, 9), "Company " + std::to_string(r.downs + 1));
        });
        keys.key(esc);
        int result = 0;
        print([&] { result = pick_print_range(); });
        EXPECT_EQ(result, -1);
        EXPECT_EQ(current, 1u) << "Esc leaves the current contact";
    }
}

// A damaged company may hold control bytes: each is drawn as its glyph in its own cell, never
// acted on (a backspace would move the cursor, a bell beep), so the row keeps its place and size.
TEST_F(contact_sheets_test, a_company_with_control_bytes_draws_them_as_glyphs_in_both_lists)
{
    const std::string damaged = "Ba\bd\aCo\tX";
    for (int count : {3, 6}) {  // the short list and the long one
        std::vector<profile> contacts = {contact("Acme"), contact(damaged)};
        for (int k = 3; k <= count; ++k)
            contacts.push_back(contact("Zed " + std::to_string(k)));
        given_family(contacts, {});
        fresh_keys();
        current = 1;
        keys.then([&] {
            EXPECT_EQ(pick_window.text(1, 5, 40),
                      " " + damaged + std::string(38 - damaged.size(), ' ') + " ")
                << count;
            EXPECT_EQ(pick_window.text(1, 6, 10), " Zed 3    ") << count;  // the next row in place
        });
        keys.key(esc);
        int result = 0;
        print([&] { result = pick_print_range(); });
        EXPECT_EQ(result, -1);
    }
}

TEST_F(contact_sheets_test, individual_contacts_one_after_another_with_help_at_the_prompt)
{
    given_family({contact("Acme Tools"), contact("Baker Supply")}, {});
    select("csd");
    press({0, scan::down, enter});  // the pick list starts with nothing chosen
    keys.then([] { EXPECT_EQ(screen_text(28, 13, 21), "  Print another one? "); });
    // F1 opens help over the prompt and Esc closes only the help, so the prompt is still there to
    // take the Y, which counts in upper case too.
    press({0, scan::f1, esc, 'Y'});
    // The second pick list also starts with nothing chosen: the first Down lands on Acme Tools and
    // the second on Baker Supply.
    press({0, scan::down, 0, scan::down, enter});
    keys.key('n');
    print(print_contacts);
    // Each contact is a report of its own, ended by the eject.
    EXPECT_EQ(printed(), job(top_of_page() + company_line("Acme Tools") + "\n\f") +
                             job(top_of_page() + company_line("Baker Supply") + "\n\f"));
    EXPECT_EQ(current, 2u) << "the contact printed last stays current";
}

TEST_F(contact_sheets_test, the_selection_starts_from_the_defaults_every_time)
{
    given_family({contact("Acme Tools")}, {});
    // Field label cells as the screen shows them: street (row 11) and company (row 10).
    auto street_attr = [] { return attr_at(19, 14); };
    auto company_attr = [] { return attr_at(19, 13); };
    // The first visit changes the selection with r and leaves with Esc. The second visit must show
    // none of that change.
    keys.text("r");
    keys.then([&] { EXPECT_EQ(street_attr(), 0x7F) << "r selects the street too"; });
    keys.key(esc);
    print(print_contacts);
    // A fresh backend replaces the old script, so the second visit starts with an empty queue.
    keys = headless_backend{};
    keys.then([&] {
        EXPECT_EQ(street_attr(), 0x78) << "the street is not a default field";
        EXPECT_EQ(company_attr(), 0x7F);
        EXPECT_EQ(attr_at(19, 9), 0x7F) << "all contacts is the default mode";
    });
    keys.key(esc);
    print(print_contacts);
    EXPECT_TRUE(nothing_printed()) << "Esc prints nothing";
}
TEST_F(contact_sheets_test, a_printer_given_up_at_the_first_page_prints_no_sheet)
{
    // The folder offline does not exist, so the printer file cannot be opened and the device error
    // comes up.
    print_to("offline/prn.txt");
    given_family({contact("Acme Tools"), contact("Baker Supply")}, {});
    // No letters, just Enter, which accepts the default fields and all contacts.
    select("");
    keys.then([] {
        EXPECT_TRUE(device_error_shown()) << "the form feed goes out with the first margin line";
    });
    keys.key(esc);
    print(print_contacts);
    EXPECT_EQ(printer_error_flag, 0);
    // Giving up must not create the folder or the file on the way.
    EXPECT_FALSE(std::filesystem::exists(drive.path("offline")));
    EXPECT_EQ(printing::line, 1);
}

// A fault given up before the report began (the flag still set at the open) returns to the
// print menu at once: no sheet, and no "Print another ..." prompt after it.
TEST_F(contact_sheets_test, a_printer_given_up_before_a_range_or_a_contact_returns_to_the_menu)
{
    struct row {
        std::string mode;
        strokes choice;
    };
    const row rows[] = {
        {"b", {0, scan::home, enter, 0, scan::end, enter}},
        {"c", {0, scan::down, enter}},
    };
    for (const row& r : rows) {
        fresh_keys();
        given_family({contact("Acme Tools"), contact("Baker Supply")}, {});
        select(r.mode);
        press(r.choice);
        // Set by hand before the report starts, in place of a real device error. The queue holds
        // no answer for a "Print another" prompt, since none may appear.
        printer_error_flag = 1;
        print(print_contacts);
        EXPECT_EQ(printed().find("Company:"), std::string::npos) << r.mode;
        // The flag is consumed on the way back, so a later report does not start with the old
        // fault.
        EXPECT_EQ(printer_error_flag, 0);
        EXPECT_EQ(pop_num, 0);
        EXPECT_EQ(help_scr, 24);
    }
}
}  // namespace

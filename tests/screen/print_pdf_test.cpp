// The PDF target: each report as a PDF file of its own beside the name QUILLMAR_PRN gives, read
// back as a user would see it, through poppler's pdfinfo (pages and their sizes) and pdftotext
// (the text, and with -bbox where each word stands).
#include <regex>
#include <sstream>

#include "platform/keys.h"
#include "quillmar/print/contact_list.h"
#include "quillmar/print/contact_sheets.h"
#include "quillmar/print/envelope.h"
#include "quillmar/print/labels.h"
#include "tests/screen/print_fixture.h"
#include "tests/unit/command_output.h"

namespace {
struct page_size {
    double width, height;  // in points
};

// The size of every page, as pdfinfo gives them.
std::vector<page_size> page_sizes(const std::filesystem::path& pdf)
{
    std::vector<page_size> sizes;
    std::string info = output_of("pdfinfo -f 1 -l 9999 '" + pdf.string() + "' 2>&1");
    std::regex size_line(R"(Page +\d+ size: +([\d.]+) x ([\d.]+) pts)");
    for (std::sregex_iterator it(info.begin(), info.end(), size_line), end; it != end; ++it)
        sizes.push_back({std::stod((*it)[1]), std::stod((*it)[2])});
    return sizes;
}

std::string page_text(const std::filesystem::path& pdf, int page)
{
    return output_of("pdftotext -layout -f " + std::to_string(page) + " -l " +
                     std::to_string(page) + " '" + pdf.string() + "' - 2>&1");
}

// Where the first word `text` stands on a page: the column of its left edge and the line of its
// middle (both from 1) at 10 characters and 6 lines per inch; {0, 0} when it is not there.
std::pair<int, int> place_of(const std::filesystem::path& pdf, int page, const std::string& text)
{
    std::string boxes = output_of("pdftotext -bbox -f " + std::to_string(page) + " -l " +
                                  std::to_string(page) + " '" + pdf.string() + "' - 2>&1");
    std::regex word(
        R"re(<word xMin="([-\d.]+)" yMin="([-\d.]+)" xMax="[-\d.]+" yMax="([-\d.]+)">([^<]*)</word>)re");
    for (std::sregex_iterator it(boxes.begin(), boxes.end(), word), end; it != end; ++it)
        if ((*it)[4] == text) {
            double middle = (std::stod((*it)[2]) + std::stod((*it)[3])) / 2;
            return {static_cast<int>(std::stod((*it)[1]) / 7.2 + 0.5) + 1,
                    static_cast<int>(middle / 12) + 1};
        }
    return {0, 0};
}

constexpr page_size letter{612, 792}, a4{595.28, 841.89}, env10{684, 297};

class print_pdf_test : public print_screens {
protected:
    void SetUp() override
    {
        print_screens::SetUp();
        print_to("reports/quillmar.pdf");
        std::filesystem::create_directories(drive.path("reports"));
    }
    std::filesystem::path pdf(int number) const
    {
        return drive.path("reports/quillmar-" + std::to_string(number) + ".pdf");
    }
    static std::vector<profile> firms(int count)
    {
        std::vector<profile> contacts;
        for (int k = 1; k <= count; ++k)
            contacts.push_back(contact("Firm " + std::to_string(100 + k)));
        return contacts;
    }
    static void expect_pages(const std::vector<page_size>& sizes, std::size_t count,
                             page_size each, const std::string& name)
    {
        EXPECT_EQ(sizes.size(), count) << name;
        for (const page_size& size : sizes) {
            EXPECT_NEAR(size.width, each.width, 0.5) << name;
            EXPECT_NEAR(size.height, each.height, 0.5) << name;
        }
    }
};

// The page length in lines gives the sheet; one PDF page per form feed.
TEST_F(print_pdf_test, the_contact_list_is_a_page_per_form_feed_on_the_paper_of_its_lines)
{
    struct row {
        int lines;
        page_size paper;
        int companies_on_first_page;
    };
    const row rows[] = {
        {66, letter, 51},
        {70, a4, 55},
        {36, {612, 432}, 21},  // 6 inches high
    };
    int number = 0;
    for (const row& r : rows) {
        lines_per_page = static_cast<int16_t>(r.lines);
        given_family(firms(60), {});
        print(print_list);
        const std::filesystem::path file = pdf(++number);
        const std::string name = std::to_string(r.lines) + " lines";
        std::size_t pages = (60 + 3 + (r.lines - 12) - 1) / (r.lines - 12);
        expect_pages(page_sizes(file), pages, r.paper, name);
        const std::string last = "Firm " + std::to_string(100 + r.companies_on_first_page);
        const std::string next = "Firm " + std::to_string(101 + r.companies_on_first_page);
        EXPECT_NE(page_text(file, 1).find(last), std::string::npos) << name;
        EXPECT_EQ(page_text(file, 1).find(next), std::string::npos) << name;
        EXPECT_NE(page_text(file, 2).find(next), std::string::npos) << name;
        // Below 6 lines of top margin, 5 columns in; the next page again from its top.
        EXPECT_EQ(place_of(file, 1, "List"), std::make_pair(6, 7)) << name;
        EXPECT_EQ(place_of(file, 2, next.substr(5)), std::make_pair(11, 7)) << name;
    }
}

TEST_F(print_pdf_test, accented_letters_and_the_rule_come_out_as_the_code_page_shows_them)
{
    given_family({contact("Caf\x82 M\x81ller")}, {});
    print(print_list);
    std::string text = page_text(pdf(1), 1);
    EXPECT_NE(text.find("Café Müller"), std::string::npos) << text;
    std::string rule;
    for (int k = 0; k < 57; ++k)
        rule += "─";
    EXPECT_NE(text.find(rule), std::string::npos) << "the rule, 57 characters of ─ in a row";
}

// Sheets of the company alone: 27 of them and their blank lines on each Letter page.
TEST_F(print_pdf_test, contact_sheets_fill_their_pages_and_no_more)
{
    given_family(firms(60), {});
    keys.text("sd\r");
    print(print_contacts);
    const std::vector<page_size> sizes = page_sizes(pdf(1));
    expect_pages(sizes, 3, letter, "sheets");
    EXPECT_NE(page_text(pdf(1), 1).find("Firm 127"), std::string::npos);
    EXPECT_EQ(place_of(pdf(1), 2, "128"), std::make_pair(20, 7)) << "Company: Firm 128";
}

// A label run: the test label is a job of its own, a PDF of one label, and the rest of the run
// one page per label, each 4 inches wide and lines per label + 1 lines high.
TEST_F(print_pdf_test, each_label_is_a_page_of_its_own_lines)
{
    given_family(firms(3), {});
    keys.text("a1\r5\r");
    keys.key('y');
    print(print_labels);
    expect_pages(page_sizes(pdf(1)), 1, {288, 72}, "the test label");
    expect_pages(page_sizes(pdf(2)), 2, {288, 72}, "the rest of the run");
    EXPECT_EQ(place_of(pdf(2), 2, "Boss"), std::make_pair(2, 1)) << "the third from its top";
    EXPECT_FALSE(std::filesystem::exists(pdf(3)));
}

TEST_F(print_pdf_test, an_envelope_is_a_no_10_on_its_side_with_the_address_where_it_belongs)
{
    given_family(firms(1), {});
    load_record(1);
    help_scr = 12;  // from the contact browser
    put_text(user_name, "Quill Office");
    print(print_envelope);
    expect_pages(page_sizes(pdf(1)), 1, env10, "envelope");
    EXPECT_EQ(place_of(pdf(1), 1, "Quill"), std::make_pair(1, 3)) << "the return address";
    EXPECT_EQ(place_of(pdf(1), 1, "Boss"), std::make_pair(29, 12)) << "the addressee";
}

// Every report a file of its own: a name that is taken is never written over.
TEST_F(print_pdf_test, each_report_is_a_new_file_and_no_file_is_written_over)
{
    drive.write("reports/quillmar-1.pdf", "kept");
    given_family(firms(1), {});
    print(print_list);
    print(print_list);
    EXPECT_EQ(drive.read("reports/quillmar-1.pdf"), "kept");
    EXPECT_EQ(page_sizes(pdf(2)).size(), 1u);
    EXPECT_EQ(page_sizes(pdf(3)).size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(drive.path("reports/quillmar.pdf")));
}

// A range whose last company comes before its first prints nothing: no empty PDF is left.
TEST_F(print_pdf_test, a_report_that_prints_nothing_leaves_no_file)
{
    given_family(firms(6), {});
    keys.text("b\r");
    press({0, scan::end, enter, 0, scan::home, enter});
    keys.key('n');
    print(print_contacts);
    EXPECT_TRUE(std::filesystem::is_empty(drive.path("reports")));
}

TEST_F(print_pdf_test, a_directory_that_is_not_there_is_a_printer_fault)
{
    print_to("missing/quillmar.pdf");
    given_family(firms(1), {});
    keys.then([] { EXPECT_TRUE(device_error_shown()); });
    keys.key(esc);
    print(print_list);
    EXPECT_FALSE(std::filesystem::exists(drive.path("missing")));
}
}  // namespace

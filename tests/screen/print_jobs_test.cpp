// The sheets that come out of a print queue: on the targets that make each report a job of its
// own (the default lp route, a printer command), every job starts at the top of a sheet, no job
// begins or ends with an empty sheet, and no page holds more lines than the paper. Each job is
// kept by a stand-in lp and read back as the sheets a printer would put out.
#include "quillmar/print/print_menu.h"

#include <sstream>

#include "tests/screen/print_fixture.h"

namespace {
class print_jobs_test : public print_screens {
protected:
    // `count` contacts, "Firm 101" onwards, each the company of its list line.
    static std::vector<profile> firms(int count)
    {
        std::vector<profile> contacts;
        for (int k = 1; k <= count; ++k)
            contacts.push_back(contact("Firm " + std::to_string(100 + k)));
        return contacts;
    }

    // Every sheet of every job as the queue gives it out: text on it, and within the paper.
    static void expect_sheets_fit(const std::vector<std::string>& jobs, const std::string& name)
    {
        for (std::size_t j = 0; j < jobs.size(); ++j) {
            std::vector<sheet> sheets = sheets_of(jobs[j]);
            for (std::size_t k = 0; k < sheets.size(); ++k) {
                std::ostringstream where;
                where << name << ": job " << j + 1 << ", sheet " << k + 1 << " of "
                      << sheets.size();
                EXPECT_FALSE(sheets[k].blank()) << where.str() << " is empty";
                EXPECT_LE(static_cast<int>(sheets[k].lines.size()), lines_per_page)
                    << where.str() << " runs over the page";
                EXPECT_LE(sheets[k].last_text_line(), lines_per_page - bottom_margin)
                    << where.str() << " prints into the bottom margin";
            }
        }
    }
};

struct job_row {
    const char* name;
    int contacts;
    std::string keys;  // in the print menu, which Esc then leaves
    std::size_t jobs;
    const char* counted;  // a text whose lines the last job's first sheet must have...
    int first_sheet;      // ...this many of
    std::size_t last_job_sheets;
};

// The cases, each on the default lp route and on a printer command.
const job_row job_rows[] = {
    // All contacts never ejects: the list after it is a job of its own, from a sheet's top,
    // with its 51 companies on the first page. All contacts itself begins with no empty sheet.
    {"all contacts, then the list", 60, std::string("2\r1"), 2, "Firm ", 51, 2},
    // 3 title lines and 159 companies fill three pages exactly: the eject makes no empty sheet.
    {"a list whose last page is exactly full", 159, "1", 1, "Firm ", 51, 3},
    // Sheets with their blank lines counted: 54 body lines hold 27 one-line sheets, 10 of four
    // lines and 7 of six.
    {"sheets of the company alone", 60, std::string("2sd\r"), 1, "Company: ", 27, 3},
    {"sheets of four fields", 60, std::string("2sdfgh\r"), 1, "Company: ", 10, 6},
    {"sheets of six fields", 60, std::string("2sdfghij\r"), 1, "Company: ", 7, 9},
};

TEST_F(print_jobs_test, each_job_starts_at_a_sheets_top_with_no_empty_sheet_and_no_overflow)
{
    for (bool as_command : {false, true}) {
        for (const job_row& r : job_rows) {
            const std::string name = std::string(r.name) + (as_command ? " (command)" : " (lp)");
            fresh_keys();
            std::filesystem::remove_all(drive.path("jobs"));
            printing::line = 1;
            print_to_stand_in_lp(as_command);
            given_family(firms(r.contacts), {});
            keys.text(r.keys).key(esc);
            print(print_menu);
            std::vector<std::string> jobs = lp_jobs();
            ASSERT_EQ(jobs.size(), r.jobs) << name;
            expect_sheets_fit(jobs, name);
            std::vector<sheet> last = sheets_of(jobs.back());
            EXPECT_EQ(last.size(), r.last_job_sheets) << name;
            EXPECT_EQ(last[0].first_text_line(), top_margin + 1) << name << ": the top margin";
            EXPECT_EQ(last[0].count(r.counted), r.first_sheet) << name << ": the first page";
        }
    }
}

// A page body of no line at all (12 lines, margins 6 and 6), which setup accepts: each printed
// line gets a sheet of its own, none is left empty, and the one contact's 8 default fields
// take 8 sheets.
TEST_F(print_jobs_test, a_page_body_of_no_line_gives_a_sheet_per_printed_line_and_no_empty_one)
{
    lines_per_page = 12;
    top_margin = 6;
    bottom_margin = 6;
    print_to_stand_in_lp();
    given_family(firms(1), {});
    keys.text("2\r").key(esc);
    print(print_menu);
    std::vector<std::string> jobs = lp_jobs();
    ASSERT_EQ(jobs.size(), 1u);
    std::vector<sheet> sheets = sheets_of(jobs[0]);
    EXPECT_EQ(sheets.size(), 8u);
    for (const sheet& one : sheets) {
        EXPECT_FALSE(one.blank());
        EXPECT_EQ(one.first_text_line(), 7) << "each sheet has its top margin";
    }
}

// An event report tests its page before each block, and the list and the sheets wait for the
// next line to break a full page: on continuous paper the same reports keep the breaks where
// they were, and a report goes on from where the one before it stopped.
TEST_F(print_jobs_test, a_file_keeps_one_continuous_paper_across_reports)
{
    eject_page_when_done = 0;
    given_family({blank_contact("Firm 101"), blank_contact("Firm 102")}, {});
    keys.text("2\r1").key(esc);
    print(print_menu);
    // The default fields of a contact whose fields but the company are blank, and its blank line.
    const profile p = blank_contact("");
    auto blank_line = [](const char* label, std::size_t size) {
        return "\n\r     " + std::string(label) + std::string(size - 1, ' ');
    };
    std::string sheets;
    for (const char* firm : {"Firm 101", "Firm 102"})
        sheets += "\n\r     Company: " + padded_to(firm, 49) +
                  blank_line("   City: ", sizeof p.city) + blank_line("  State: ", sizeof p.state) +
                  blank_line("    Zip: ", sizeof p.zip) + blank_line("  Phone: ", sizeof p.phone) +
                  blank_line("Contact: ", sizeof p.contact) +
                  blank_line(" Direct: ", sizeof p.direct) + blank_line("   Next: ", sizeof p.next) +
                  "\n";
    std::string list = "\n\n\n\r     List of companies in contact database as of " +
                       std::string(today) + ".\n\r     " + rule_of(57) + "\n\r" +
                       "\n\r     " + padded_to("Firm 101", 49) + "\n\r     " +
                       padded_to("Firm 102", 49);
    EXPECT_EQ(printed(), job(page_break() + sheets) + job(list))
        << "the list follows the sheets on their page, after a gap of two lines";
    EXPECT_EQ(printing::line, 1 + 2 * 9 + 2 + 3 + 2);
}
}  // namespace

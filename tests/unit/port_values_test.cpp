// Values between the exchange files and the stored fields: phone numbers into the template,
// dates by the two-digit years' window, notes in rows of 49, code page bytes and UTF-8, and the
// report of every value that did not go over as it was.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "quilport/contact_values.h"
#include "quilport/text_codec.h"
#include "tests/unit/port_fixture.h"

using port_test::record;
using port_test::text;

TEST(template_phone, writes_ten_north_american_digits_in_the_template_and_keeps_the_rest)
{
    struct row {
        const char* in;
        const char* out;
    };
    const row rows[] = {
        {"2125551234", "(212) 555-1234"},
        {"212-555-1234", "(212) 555-1234"},
        {"212.555.1234", "(212) 555-1234"},
        {"+1 (212) 555-1234", "(212) 555-1234"},
        {"1 212 555 1234", "(212) 555-1234"},
        {"(212) 555-1234", "(212) 555-1234"},
        {"+49 89 123456", "+49 89 123456"},      // ten digits, but another country
        {"1125551234", "1125551234"},            // no area code starts with 1
        {"555-1234", "555-1234"},                // seven digits
        {"(   ) 555-1234", "(   ) 555-1234"},    // the template with no area code
        {"212 555 1234 x5", "212 555 1234 x5"},  // an extension is text
        {"", ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.in);
        EXPECT_EQ(template_phone(r.in), r.out);
    }
}

TEST(date_text, takes_the_usual_forms_within_1994_to_2093)
{
    struct row {
        const char* in;
        const char* stored;  // nullptr: refused
    };
    const row rows[] = {
        {"1995-07-04", "07/04/95 Tue"},
        {"19950704", "07/04/95 Tue"},
        {"1995-07-04T10:30:00Z", "07/04/95 Tue"},
        {"07/04/95", "07/04/95 Tue"},
        {"07/04/1995", "07/04/95 Tue"},
        {"2000-02-29", "02/29/00 Tue"},  // 2000 was a leap year
        {"2093-12-31", "12/31/93 Thu"},  // the window's last day
        {"1994-01-01", "01/01/94 Sat"},  // and its first
        {"1993-12-31", nullptr},         // would read back as 2093
        {"2094-01-01", nullptr},         // would read back as 1994
        {"1995-02-29", nullptr},
        {"1995-13-01", nullptr},
        {"--0704", nullptr},  // a birthday without its year
        {"next week", nullptr},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.in);
        char date[13] = {};
        bool taken = date_text(r.in, date);
        ASSERT_EQ(taken, r.stored != nullptr);
        if (taken) {
            EXPECT_EQ(std::string(date, 12), r.stored);
        }
    }
}

TEST(iso_date, gives_stored_dates_back_and_nothing_for_texts_that_are_no_dates)
{
    EXPECT_EQ(iso_date("07/04/95 Tue"), "1995-07-04");
    EXPECT_EQ(iso_date("01/05/00 Wed"), "2000-01-05");
    EXPECT_EQ(iso_date("            "), "");
    EXPECT_EQ(iso_date("07/04/95 Mon"), "");  // a weekday that does not fit: not taken as a date
    EXPECT_EQ(iso_date("13/01/95    "), "");
}

TEST(notes, lines_start_rows_of_49_and_come_back_as_the_same_lines)
{
    struct row {
        std::string note;    // as the exchange file has it
        std::string stored;  // the 147 bytes, without trailing blanks
        std::string back;    // as the export writes it again
    };
    const std::string full(49, 'x');
    const row rows[] = {
        {"one line", "one line", "one line"},
        {"first\nsecond", "first" + std::string(44, ' ') + "second", "first\nsecond"},
        {"first\n\nthird", "first" + std::string(93, ' ') + "third", "first\n\nthird"},
        {"first\r\nsecond\r\n\n", "first" + std::string(44, ' ') + "second", "first\nsecond"},
        // A line of exactly 49 fills its row; the next line starts the next row. A full row
        // that runs on is one line to the export, so the two come back as one.
        {full + "\nnext", full + "next", full + "next"},
        // A longer line is wrapped at its blanks; a word longer than a row runs on into the
        // next, and comes back as the one line it was.
        {full + "yy", full + "yy", full + "yy"},
        {"Call back about the invoice; she prefers mornings before ten.",
         "Call back about the invoice; she prefers mornings before ten.",
         "Call back about the invoice; she prefers mornings before ten."},
        {"Ring the front desk first, then ask for the warehouse manager",
         "Ring the front desk first, then ask for the" + std::string(6, ' ') +
             "warehouse manager",
         "Ring the front desk first, then ask for the\nwarehouse manager"},
        {"see https://example.com/a-very-long-path/that-has-no-blank/in-it ok",
         "see" + std::string(46, ' ') + "https://example.com/a-very-long-path/that-has-no-b" +
             "lank/in-it ok",
         "see\nhttps://example.com/a-very-long-path/that-has-no-blank/in-it ok"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.note);
        contact_values values;
        values[f_company] = "Acme";
        values[f_notes] = r.note;
        std::vector<std::string> problems;
        profile rec = profile_of(values, problems);
        EXPECT_TRUE(problems.empty());
        std::string stored(rec.notes, 147);
        EXPECT_EQ(stored.substr(0, stored.find_last_not_of(' ') + 1), r.stored);
        EXPECT_EQ(values_of(rec)[f_notes], r.back);
    }
}

TEST(notes, stored_rows_go_out_as_lines_without_trailing_empty_ones)
{
    profile rec =
        record({{f_company, "Acme"},
                {f_notes, "first" + std::string(44, ' ') + std::string(49, ' ') + "third"}});
    EXPECT_EQ(values_of(rec)[f_notes], "first\n\nthird");
    EXPECT_EQ(values_of(record({{f_company, "Acme"}, {f_notes, "only"}}))[f_notes], "only");
    EXPECT_EQ(values_of(record({{f_company, "Acme"}}))[f_notes], "");
}

TEST(profile_of, reports_each_value_that_did_not_go_over_as_it_was)
{
    struct row {
        field_index field;
        std::string value;
        std::string stored;   // UTF-8, without padding
        std::string problem;  // "" when there is none
    };
    const row rows[] = {
        {f_street, std::string(52, 's'), std::string(49, 's'),
         "street cut to 49 characters: \"" + std::string(49, 's') + "\""},
        {f_state, "Illinois", "Il", "state cut to 2 characters: \"Il\""},
        {f_notes, std::string(150, 'n'), std::string(147, 'n'), "notes cut to 147 characters"},
        {f_initial, "1980-05-01", "",
         "initial \"1980-05-01\" is no date from 1994 to 2093: left blank"},
        {f_phone, "+44-20-7946-0958", "+442079460958",
         "phone \"+44-20-7946-0958\" is longer than 14 characters: stored as \"+442079460958\""},
        // An extension keeps its digits after an "x"; the number loses its separators for it.
        {f_fax, "425-555-0133 ext. 42", "4255550133x42",
         "fax \"425-555-0133 ext. 42\" has the extension 42: stored as \"4255550133x42\""},
        {f_phone, "212.555.0147 ext. 42", "2125550147x42",
         "phone \"212.555.0147 ext. 42\" has the extension 42: stored as \"2125550147x42\""},
        {f_phone, "555.0133 ext 7", "555.0133 ext 7", ""},
        {f_phone, "555-0133   #   7", "555-0133 x7",
         "phone \"555-0133   #   7\" has the extension 7: stored as \"555-0133 x7\""},
        {f_direct, "+1 212 555 0147 #1234", "+12125550147x1",
         "direct \"+1 212 555 0147 #1234\" has the extension 1234, and its digits too: their "
         "first 14 kept: stored as \"+12125550147x1\""},
        // Too long even without separators: the first 14 characters of its digits.
        {f_phone, "+49 (0) 89 1234 5678 90", "+4908912345678",
         "phone \"+49 (0) 89 1234 5678 90\" is longer than 14 characters, and its digits too: "
         "their first 14 kept: stored as \"+4908912345678\""},
        // A word that ends in x is no extension mark.
        {f_phone, "Telex 12345", "Telex 12345", ""},
        {f_city, "Łódź", "Lódz",
         "city: characters the code page lacks were folded: \"Ł\" -> \"L\", \"ź\" -> \"z\""},
        {f_city, "Zürich", "Zürich", ""},
        {f_street, "12 Main St\nSuite 4", "12 Main St, Suite 4", ""},
        // Blanks and control characters around a value are none of it.
        {f_street, "   indented  ", "indented", ""},
        {f_company, "   Leading Blank Co\x01", "Leading Blank Co", ""},
        {f_phone, " \t555 1234\r", "555 1234", ""},
        {f_zip, " 94043", "94043", ""},
        {f_next, " 2024-03-05 ", "03/05/24 Tue", ""},
        {f_contact, "tab\there", "tab here", ""},
        // A number that had to lose its separators to fit is stored as the template would
        // store it when typed so, and comes back as it is.
        {f_fax, "(305) 555-0111 +", "(305) 555-0111",
         "fax \"(305) 555-0111 +\" is longer than 14 characters: stored as \"(305) 555-0111\""},
        // Numbers written with no-break spaces or typographic hyphens are ten digits too.
        {f_phone, "312\u00A0555\u00A00199", "(312) 555-0199", ""},
        {f_direct, "312\u2011555\u20110199", "(312) 555-0199",
         "direct: characters the code page lacks were folded: \"\u2011\" -> \"-\""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(contact_fields[r.field].name) + " " + r.value);
        contact_values values;
        values[f_company] = "Acme";
        values[r.field] = r.value;
        std::vector<std::string> problems;
        profile rec = profile_of(values, problems);
        EXPECT_EQ(text(rec, r.field), r.stored);
        if (r.problem.empty()) {
            EXPECT_TRUE(problems.empty()) << problems.front();
        } else {
            ASSERT_EQ(problems.size(), 1u);
            EXPECT_EQ(problems[0].substr(0, r.problem.size()), r.problem);
        }
    }
}

TEST(code_page, accented_letters_are_their_code_page_bytes_and_utf8_outside)
{
    std::vector<std::string> folds;
    EXPECT_EQ(utf8_to_code_page("Café Ñ Ü", folds), "Caf\x82 \xA5 \x9A");
    EXPECT_TRUE(folds.empty());
    EXPECT_EQ(code_page_to_utf8("Caf\x82 \xA5 \x9A"), "Café Ñ Ü");
    // No-break spaces and tabs are blanks; the code page's glyphs for control bytes are never
    // stored, nor its own no-break space.
    EXPECT_EQ(utf8_to_code_page("a\u00A0b\tc", folds), "a b c");
    EXPECT_TRUE(folds.empty());
    EXPECT_EQ(utf8_to_code_page("\u263A\u2302", folds), "??");
    EXPECT_EQ(folds, (std::vector<std::string>{"\"\u263A\" -> \"?\"", "\"\u2302\" -> \"?\""}));
}

TEST(code_page, characters_it_lacks_are_folded_to_latin_letters)
{
    struct row {
        const char* in;
        const char* stored;
    };
    const row rows[] = {
        {"Łódź",
         "L\xA2"
         "dz"},  // ó is in the code page, Ł and ź are not
        {"Œuvre cœur", "OEuvre coeur"},
        {"a – b — c", "a - b - c"},
        {"“quoted”", "\"quoted\""},
        {"Straße",
         "Stra\xE1"
         "e"},  // ß is the code page's 0xE1
        {"東京", "dongjing"},
        {"Ǆ", "DZ"},
        {"\U0001F600", "?"},  // no letters for an emoji
        // Decomposed letters, as some systems write them: the letter and its accent are the
        // code page's one letter; an accent the code page has no letter for is left out.
        {"Cafe\u0301", "Caf\x82"},
        {"Zu\u0308rich", "Z\x81rich"},
        {"N\u0303o\u0308", "\xA5\x94"},
        {"q\u0303", "q"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.in);
        std::vector<std::string> folds;
        EXPECT_EQ(utf8_to_code_page(r.in, folds), r.stored);
    }
}

TEST(code_page, text_that_is_not_utf8_is_read_as_windows_1252)
{
    EXPECT_EQ(to_utf8("caf\xE9 \x96 ok"), "café – ok");
    EXPECT_EQ(to_utf8("caf\xE9", charset::latin1), "café");
    EXPECT_EQ(to_utf8("café"), "café");  // valid UTF-8 stays
}

// Files as the peers write them, each showing one way a real address book is awkward: long
// notes, escaped quotes, blanks around values, the order of phone numbers, extensions and long
// numbers, characters the code page lacks, UTF-16 without a mark, semicolons, empty files, a
// name's suffix; and the e-mail addresses, web pages and titles that go into the notes and come
// out of the export again.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "quilport/csv_contacts.h"
#include "quilport/import_merge.h"
#include "quilport/vcard_reader.h"
#include "quilport/vcard_writer.h"
#include "tests/unit/port_fixture.h"

using port_test::bytes_of;
using port_test::fixture;
using port_test::text;

namespace {
bool is_csv(const std::string& name) { return name.ends_with(".csv"); }

import_plan imported(const std::string& name)
{
    incoming_file in = is_csv(name) ? read_csv_contacts(fixture(name)) : read_vcards(fixture(name));
    EXPECT_EQ(in.error, "") << name;
    return plan_import({}, in.contacts, name, is_csv(name) ? "row" : "card");
}

bool reported(const import_plan& plan, const std::string& part)
{
    for (const std::string& line : plan.reports)
        if (line.find(part) != std::string::npos)
            return true;
    return false;
}

std::string reports_of(const import_plan& plan)
{
    std::string all;
    for (const std::string& line : plan.reports)
        all += line + "\n";
    return all;
}
}  // namespace

// One row a field: what the peer's file holds ends up so, and is reported where it did not go
// over as it was.
TEST(peer_files, each_awkward_value_is_stored_as_a_form_would_store_it)
{
    struct row {
        const char* file;
        std::size_t record;  // in company order
        field_index field;
        std::string stored;  // UTF-8, as values_of gives it
        std::string report;  // a part of the report line, "" when the field needs none
    };
    const row rows[] = {
        // A long note line is wrapped at a word; what does not fit the three rows is reported.
        {"phone_long_note_3.0.vcf", 0, f_notes,
         "Call back about the invoice; she prefers mornings before ten.\nSee",
         "notes cut to 147 characters"},
        {"web_mail_escaped_quotes.vcf", 0, f_notes,
         "He said \"yes\" twice, then \"no\".\nE-mail: pat@quinn.example",
         "placed in the notes as \"E-mail: pat@quinn.example\""},
        {"leading_blanks_2.1.vcf", 0, f_company, "Leading Blank Co", ""},
        {"leading_blanks_2.1.vcf", 0, f_phone, "555 1234", ""},
        {"leading_blanks_2.1.vcf", 0, f_street, "12 Side St", ""},
        {"leading_blanks_2.1.vcf", 0, f_zip, "94043", ""},
        // A work fax before a home fax that comes first; the home phone is the direct line
        // only where it is the only number left for it.
        {"home_fax_first_2.1.vcf", 2, f_fax, "(210) 555-0103",
         "TEL;TYPE=HOME,FAX (line 6) \"(210) 555-0101\" not brought in"},
        {"home_fax_first_2.1.vcf", 2, f_phone, "(210) 555-0104", ""},
        {"home_fax_first_2.1.vcf", 2, f_direct, "(210) 555-0102", ""},
        {"home_fax_first_2.1.vcf", 1, f_phone, "(210) 555-0202", ""},
        {"home_fax_first_2.1.vcf", 1, f_direct, "(210) 555-0203",
         "TEL;TYPE=HOME,VOICE (line 17) \"(210) 555-0201\" not brought in"},
        {"home_fax_first_2.1.vcf", 0, f_phone, "(210) 555-0302", ""},
        {"home_fax_first_2.1.vcf", 0, f_direct, "(210) 555-0301", ""},
        {"extension_long_number_euro.csv", 0, f_phone, "2125550147x42",
         "phone \"212.555.0147 ext. 42\" has the extension 42"},
        {"extension_long_number_euro.csv", 0, f_fax, "+4608123456789", "their first 14 kept"},
        {"extension_long_number_euro.csv", 0, f_notes, "Price 20 ? a box",
         "notes: characters the code page lacks were folded: \"€\""},
        {"utf16_no_mark.vcf", 0, f_phone, "+4533123456", "is longer than 14 characters"},
        {"utf16_no_mark.vcf", 0, f_contact, "Soren Olgaard",
         "contact: characters the code page lacks were folded: \"ø\" -> \"o\", \"Ø\" -> \"O\""},
        {"spreadsheet_semicolons.csv", 0, f_company, "Brasserie Lëtzebuerg", ""},
        {"spreadsheet_semicolons.csv", 0, f_notes, "Table for 6; Friday", ""},
        {"suffix_name_3.0.vcf", 0, f_contact, "James Doe Sr.", ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.file) + " " + contact_fields[r.field].name);
        import_plan plan = imported(r.file);
        ASSERT_GT(plan.records.size(), r.record);
        EXPECT_EQ(values_of(plan.records[r.record])[r.field], r.stored);
        if (!r.report.empty()) {
            EXPECT_TRUE(reported(plan, r.report)) << reports_of(plan);
            continue;
        }
        for (const char* after : {" ", ":"}) {
            const std::string field = std::string(": ") + contact_fields[r.field].name + after;
            EXPECT_FALSE(reported(plan, field)) << reports_of(plan);
        }
    }
}

// The export gives back what the import stored: a wrapped line as the one line it was, a quote
// without a backslash, a name's suffix in its place in N.
TEST(peer_files, the_export_gives_lines_quotes_and_suffixes_back_as_the_peer_had_them)
{
    struct row {
        const char* file;
        std::string in_card;
    };
    const row rows[] = {
        {"phone_long_note_3.0.vcf",
         "NOTE:Call back about the invoice\\; she prefers mornings before ten.\\nSee\r\n"},
        {"web_mail_escaped_quotes.vcf", "NOTE:He said \"yes\" twice\\, then \"no\".\\n"},
        {"suffix_name_3.0.vcf", "N:Doe;James;;;Sr.\r\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.file);
        import_plan plan = imported(r.file);
        ASSERT_FALSE(plan.records.empty());
        std::string card = vcard_of(plan.records.front(), "contacts");
        // Unfolded, as a reader sees it.
        for (std::size_t at; (at = card.find("\r\n ")) != std::string::npos;)
            card.erase(at, 3);
        EXPECT_NE(card.find(r.in_card), std::string::npos) << card;
    }
}

TEST(peer_files, an_empty_file_of_either_kind_holds_no_contact_and_is_no_damaged_file)
{
    for (const char* name : {"empty.vcf", "empty.csv"}) {
        SCOPED_TRACE(name);
        incoming_file in =
            is_csv(name) ? read_csv_contacts(fixture(name)) : read_vcards(fixture(name));
        EXPECT_EQ(in.error, "");
        EXPECT_TRUE(in.contacts.empty());
    }
}

// What a card holds that a contact has no field for is named with its line.
TEST(peer_files, every_property_that_finds_no_field_is_reported_with_its_line)
{
    import_plan plan = imported("mail_program_2.1_email.vcf");
    const std::vector<std::string> parts = {
        "ORG (line 5) unit \"Einkauf\" not brought in",
        "X-MS-OL-DEFAULT-POSTAL-ADDRESS (line 10) \"2\" not brought in",
    };
    for (const std::string& part : parts)
        EXPECT_TRUE(reported(plan, part)) << part << "\n" << reports_of(plan);
    EXPECT_FALSE(reported(plan, "REV")) << "the card's revision says nothing of the contact";
}

// E-mail addresses, web pages and titles of a web address book's CSV, a phone's card and a mail
// program's card go into the notes' free rows, come out of the export as their own properties,
// and the export read back is the same family, with nothing to report.
TEST(peer_files, e_mail_web_and_title_go_into_the_notes_and_out_of_the_export)
{
    struct row {
        const char* file;
        std::size_t record;
        std::string notes;
        std::vector<std::string> properties;
    };
    const row rows[] = {
        {"web_address_book_emails.csv", 0,
         "E-mail: mei@lotus-tea.example\nE-mail: mei.chen@mail.example\n"
         "Web: https://lotus-tea.example",
         {"EMAIL;TYPE=INTERNET:mei@lotus-tea.example\r\n",
          "EMAIL;TYPE=INTERNET:mei.chen@mail.example\r\n", "URL:https://lotus-tea.example\r\n"}},
        {"phone_long_note_3.0.vcf", 1,
         "Lessons on weekends only\nE-mail: wiremu@tane-surf.example\n"
         "Web: https://tane-surf.example",
         {"EMAIL;TYPE=INTERNET:wiremu@tane-surf.example\r\n",
          "URL:https://tane-surf.example\r\n"}},
        {"mail_program_2.1_email.vcf", 0,
         "E-mail: kai.brandt@optik.example\nWeb: http://optik.example/\nTitle: Einkäufer",
         {"EMAIL;TYPE=INTERNET:kai.brandt@optik.example\r\n", "URL:http://optik.example/\r\n",
          "TITLE:Einkäufer\r\n"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.file);
        import_plan plan = imported(r.file);
        ASSERT_GT(plan.records.size(), r.record);
        const profile& rec = plan.records[r.record];
        EXPECT_EQ(values_of(rec)[f_notes], r.notes);
        std::string card = vcard_of(rec, "contacts");
        for (const std::string& property : r.properties)
            EXPECT_NE(card.find(property), std::string::npos) << property << "\n" << card;
        incoming_file back = read_vcards(card);
        ASSERT_EQ(back.contacts.size(), 1u);
        import_plan again = plan_import({}, back.contacts, "back.vcf", "card");
        EXPECT_EQ(again.reports, std::vector<std::string>{});
        ASSERT_EQ(again.records.size(), 1u);
        EXPECT_EQ(bytes_of(again.records[0]), bytes_of(rec));
    }
}

// What finds no free row is reported as left out; --no-extras leaves every one out.
TEST(peer_files, extras_without_a_free_row_or_with_no_extras_are_reported_as_left_out)
{
    incoming_file in = read_vcards(fixture("phone_long_note_3.0.vcf"));
    ASSERT_EQ(in.contacts.size(), 2u);
    prepared_contact full = prepare_contact(in.contacts[0]);
    bool left_out = false;
    for (const std::string& p : full.problems)
        left_out = left_out || p.find("\"aroha@harbour.example\" not brought in: no free notes "
                                      "row") != std::string::npos;
    EXPECT_TRUE(left_out);
    prepared_contact kept = prepare_contact(in.contacts[1], false);
    EXPECT_EQ(values_of(kept.rec)[f_notes], "Lessons on weekends only");
    std::size_t dropped = 0;
    for (const std::string& p : kept.problems)
        dropped += p.find("not brought in: --no-extras") != std::string::npos ? 1 : 0;
    EXPECT_EQ(dropped, 3u);  // the e-mail address, the web page and the title
}

// The exchange formats: every awkward record goes out and comes back byte for byte through
// vCard and CSV; small files shaped like the phones', mail programs' and web address book's
// exports are read field by field; damaged files are refused with their line; content lines
// are folded without splitting a character.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "quilport/content_lines.h"
#include "quilport/csv.h"
#include "quilport/csv_contacts.h"
#include "quilport/import_merge.h"
#include "quilport/installation_id.h"
#include "quilport/text_lines.h"
#include "quilport/vcard_reader.h"
#include "quilport/vcard_writer.h"
#include "tests/unit/port_fixture.h"

using port_test::bytes_of;
using port_test::fixture;
using port_test::record;
using port_test::text;

namespace {
// Exactly as long as a 49-character field. Three copies end to end fill the notes (3 x 49 = 147)
// without a blank between the rows, so a reader has nothing but the position to tell where a row
// ends.
const std::string row_of_49 = "Forty-nine characters fill this field right up to";
// sizeof a literal counts its terminating NUL, so 50 means 49 characters. The text is spelled out
// again because sizeof on the std::string above would give the size of the object. Change both
// together.
static_assert(sizeof("Forty-nine characters fill this field right up to") == 50);

// One record and the words that name it in a failure, shown through SCOPED_TRACE.
struct awkward {
    const char* shows;
    profile rec;
};

// Records the contact screens can write that the formats make hard.
std::vector<awkward> awkward_records()
{
    // The notes are laid out by hand in rows of 49. "first row" is 9 characters, so 40 blanks fill
    // its row, 49 more make the empty one, and "third" starts at offset 98. In the e-mail record
    // 26 characters and 23 blanks do the same. Letters after a code page byte are escaped where
    // they are hex digits too: "\x82\x65" is é and e, while "\x82e" would be read as one escape.
    // The first record is also used by the test without a header, so keep it full of quotes and
    // commas.
    return {
        {"commas, quotes and semicolons", record({{f_company, "Smith, Jones & \"Partners\"; Ltd."},
                                                  {f_street, "1 Main St; Suite 2, rear"},
                                                  {f_contact, "O'Brien, \"Pat\""},
                                                  {f_notes, "a;b,c\"d\\e: f"}})},
        {"line breaks in the notes, an empty row between",
         record({{f_company, "Notes Inc"},
                 {f_notes, "first row" + std::string(40, ' ') + std::string(49, ' ') + "third"}})},
        {"notes running through all three rows",
         record({{f_company, "Full Notes"}, {f_notes, row_of_49 + row_of_49 + row_of_49}})},
        {"blank fields but the company", record({{f_company, "Only A Company"}})},
        {"49-character names",
         record({{f_company, row_of_49}, {f_street, row_of_49}, {f_contact, row_of_49}})},
        {"accented letters",
         record({{f_company, "Cr\x8Ame Br\x96l\x82\x65 Caf\x82"},  // Crème Brûlée Café
                 {f_city, "M\x81nchen"},
                 {f_contact, "\x8Fsa Nystr\x94m"},
                 {f_notes, "Se\xA4or Pe\xA4\x61"}})},
        {"text that looks like the formats' own syntax",
         record({{f_company, "BEGIN:VCARD Records"},
                 {f_street, "=41 quoted=\\n"},
                 {f_notes, "END:VCARD" + std::string(40, ' ') + "\"\",\"\""}})},
        {"runs of blanks", record({{f_company, "Spaced  Out"},
                                   {f_street, "12   Indented Rd"},
                                   {f_contact, "Mary  Jane"}})},
        {"phones in and out of the template", record({{f_company, "Phones"},
                                                      {f_phone, "(212) 555-1234"},
                                                      {f_direct, "(   ) 555-1234"},
                                                      {f_fax, "555-1234 x12"}})},
        {"phones typed as free text", record({{f_company, "Free Phones"},
                                              {f_phone, "555-1234 x 12"},
                                              {f_fax, "ext 12"}})},
        {"phones typed as free text that start like a tel: address",
         record({{f_company, "Tel Phones"}, {f_phone, "Tel: 555-1234"}, {f_direct, "tel:front"}})},
        {"every date, both centuries", record({{f_company, "Dated"},
                                               {f_initial, "07/04/95 Tue"},
                                               {f_written, "12/31/99 Fri"},
                                               {f_next, "01/05/00 Wed"},
                                               {f_last, "02/29/00 Tue"}})},
        {"a contact person named like the company",
         record({{f_company, "Ann Lee"}, {f_contact, "Ann Lee"}})},
        {"a one-word contact person", record({{f_company, "Cher Ltd"}, {f_contact, "Cher"}})},
        {"an e-mail row with blanks before its address",
         record({{f_company, "Blank Mail"},
                 {f_notes, "E-mail:  pat@quinn.example" + std::string(23, ' ') + "E-mail: b@c.d"}})},
        {"the whole address", record({{f_company, "Addressed"},
                                      {f_street, "233 S Wacker Dr"},
                                      {f_city, "Chicago"},
                                      {f_state, "IL"},
                                      {f_zip, "60606-1234"}})},
    };
}

// Takes a file already read through the import and returns the single record that comes out. The
// checks are EXPECT and ADD_FAILURE because ASSERT needs a function returning void; the early
// return does the stopping instead.
profile back_through(const incoming_file& in)
{
    EXPECT_TRUE(in.error.empty()) << in.error;
    EXPECT_EQ(in.contacts.size(), 1u);
    // Without exactly one contact there is nothing to compare. The zeroed record returned here
    // differs from a blank-padded one, so the caller's comparison fails as well.
    if (in.contacts.size() != 1)
        return {};
    import_plan plan = plan_import({}, in.contacts, "file", "card");
    // A report means that something was cut, folded, moved or left out. What the program itself
    // exported must come back without a single one, so each counts as a failure.
    for (const std::string& report : plan.reports)
        ADD_FAILURE() << report;
    // at() throws when the plan holds no record, which fails the test where [0] would read past
    // the end.
    return plan.records.at(0);
}
}  // namespace

// The comparison covers the whole record, padding and terminators included. A run of blanks made
// shorter or a notes row that starts one place off shows up, even where the fields would read
// alike on the screen.
TEST(round_trip, vcard_gives_the_same_bytes)
{
    for (const awkward& a : awkward_records()) {
        SCOPED_TRACE(a.shows);
        std::string card = vcard_of(a.rec, "contacts");
        EXPECT_EQ(bytes_of(back_through(read_vcards(card))), bytes_of(a.rec)) << card;
    }
}

TEST(round_trip, csv_gives_the_same_bytes)
{
    for (const awkward& a : awkward_records()) {
        SCOPED_TRACE(a.shows);
        std::string csv;
        // The header goes first, so the columns are found by their names here; the next test
        // leaves it out.
        put_csv_row(csv, csv_export_columns());
        put_contact_row(csv, a.rec);
        EXPECT_EQ(bytes_of(back_through(read_csv_contacts(csv))), bytes_of(a.rec)) << csv;
    }
}

TEST(round_trip, a_csv_without_its_header_is_read_in_the_export_order)
{
    // Copied out of the vector, which is a temporary and gone at the end of this statement.
    const profile rec = awkward_records()[0].rec;
    std::string csv;
    // The first line of the file is now data. It must be taken as a contact and not as a header
    // with unknown names, which the damaged files below show to be refused.
    put_contact_row(csv, rec);
    EXPECT_EQ(bytes_of(back_through(read_csv_contacts(csv))), bytes_of(rec));
}

TEST(vcard_writer, writes_the_company_as_org_and_the_person_or_company_as_fn)
{
    // A record with both a company and a person, so that ORG and FN have different values to show.
    std::string card = vcard_of(record({{f_company, "Acme"},
                                        {f_contact, "John Smith"},
                                        {f_direct, "(212) 555-0101"},
                                        {f_initial, "07/04/95 Tue"}}),
                                "contacts");
    // Each string ends in CR LF, so nothing may follow the value on its line. N puts the family
    // name first, which turns "John Smith" into "Smith;John". The direct number is a plain TEL
    // with a group name before the dot. The date 07/04/95 goes out with its century and without
    // its weekday, as 1995-07-04.
    for (const char* line : {"ORG:Acme\r\n", "FN:John Smith\r\n", "N:Smith;John;;;\r\n",
                             "X-QUILLMAR-DIRECT.TEL;TYPE=WORK,VOICE:(212) 555-0101\r\n",
                             "X-QUILLMAR-INITIAL:1995-07-04\r\n"})
        EXPECT_NE(card.find(line), std::string::npos) << line << card;
    EXPECT_EQ(card.find("TEL;TYPE=WORK,FAX"), std::string::npos);  // blank fields are left out
    // With no contact person the company stands in FN, a property that vCard 3.0 requires.
    std::string company_card = vcard_of(record({{f_company, "Acme"}}), "contacts");
    EXPECT_NE(company_card.find("FN:Acme\r\n"), std::string::npos);
}

TEST(vcard_writer, the_uid_stays_from_one_export_to_the_next_and_differs_per_company)
{
    // Cuts the UID line out of a card, without its line end. A card with no UID makes substr
    // throw, so two cards that both lack one cannot pass as equal.
    auto uid = [](const profile& rec, const char* family, const char* id = "4f1c") {
        std::string card = vcard_of(rec, uid_key_of(id, family));
        std::size_t at = card.find("UID:");
        return card.substr(at, card.find("\r\n", at) - at);
    };
    // The two differ in the city alone: a contact that moves must keep its UID, or a program that
    // imported the first export would take the second for somebody else.
    profile acme = record({{f_company, "Acme"}, {f_city, "Here"}});
    profile moved = record({{f_company, "Acme"}, {f_city, "There"}});
    EXPECT_EQ(uid(acme, "contacts"), uid(moved, "contacts"));
    // The family's name counts without regard to case, as DOS file names do.
    EXPECT_EQ(uid(acme, "contacts"), uid(acme, "CONTACTS"));
    // From here on one part of the key changes at a time: the company, the family, then the
    // installation's id. Each of them must change the UID.
    EXPECT_NE(uid(acme, "contacts"), uid(record({{f_company, "Acme2"}}), "contacts"));
    EXPECT_NE(uid(acme, "contacts"), uid(acme, "clients"));
    EXPECT_NE(uid(acme, "contacts"), uid(acme, "contacts", "9e07"));  // another data directory
}

TEST(content_lines, fold_at_75_octets_without_splitting_a_character)
{
    // 120 octets of value and 5 of "NOTE:" make 125, too many for one line of 75, so at least one
    // fold is certain.
    std::string value;
    for (int i = 0; i < 60; ++i)
        value += "é";  // two octets each
    std::string out;
    put_content_line(out, "NOTE:" + value);
    std::size_t start = 0;
    std::string unfolded;
    // Undoes the folding by hand: cuts at each CR LF, checks the piece, and joins the pieces again
    // without the blank that marks a continuation.
    while (start < out.size()) {
        std::size_t end = out.find("\r\n", start);
        // Has to be fatal. With npos, end + 2 would wrap round to 1 and the loop would never
        // finish.
        ASSERT_NE(end, std::string::npos);
        std::string line = out.substr(start, end - start);
        // The limit of 75 is in octets, not characters, and leaves out the CR LF.
        EXPECT_LE(line.size(), 75u);
        // A fold in the middle of an é would leave half of its two octets on this line, which is
        // then no valid UTF-8.
        EXPECT_TRUE(is_utf8(line)) << line;
        // The first line has no continuation blank to drop; each later one loses exactly one
        // character.
        unfolded += start == 0 ? line : line.substr(1);
        if (start > 0) {
            EXPECT_EQ(line[0], ' ');
        }
        start = end + 2;
    }
    // The joined text must equal what went in, so a fold may neither lose nor add anything.
    EXPECT_EQ(unfolded, "NOTE:" + value);
}

TEST(vcard_reader, folded_3_0_card_with_quoted_printable)
{
    incoming_file in = read_vcards(fixture("folded_3.0_quoted_printable.vcf"));
    ASSERT_EQ(in.error, "");
    ASSERT_EQ(in.contacts.size(), 2u);
    // "f.vcf" and "card" are the words the reports below begin with; no file of that name is
    // opened here.
    import_plan plan = plan_import({}, in.contacts, "f.vcf", "card");
    ASSERT_EQ(plan.records.size(), 2u);
    // Placed in upper-cased company order: Lagos before Müller.
    const profile& lagos = plan.records[0];
    const profile& mueller = plan.records[1];
    EXPECT_EQ(text(mueller, f_company), "Müller Maschinenbau GmbH");
    // text() turns the field into UTF-8, so the stored form is looked at directly: ü is the single
    // code page byte 0x81, not the two bytes it has in UTF-8.
    EXPECT_EQ(mueller.company[1], '\x81');
    EXPECT_EQ(text(mueller, f_contact), "Dr. Jürgen Müller");
    EXPECT_EQ(text(mueller, f_street), "233 South Wacker Drive, Suite 400");
    EXPECT_EQ(text(mueller, f_city), "Chicago");
    EXPECT_EQ(text(mueller, f_state), "IL");
    EXPECT_EQ(text(mueller, f_zip), "60606");
    EXPECT_EQ(text(mueller, f_phone), "(312) 555-0199");
    EXPECT_EQ(text(mueller, f_direct), "(312) 555-0142");  // the mobile
    EXPECT_EQ(text(mueller, f_fax), "(312) 555-0100");
    // Two full rows and 29 characters of the third. The first sentence is 38 characters and 11
    // blanks, the second 17 and 32, and the address starts at offset 98. That takes the last free
    // row, which is why the job title is reported as left out.
    EXPECT_EQ(std::string(mueller.notes, 49 + 49 + 29),
              "Met at the trade fair - wants a quote.           Call back in May." +
                  std::string(32, ' ') + "E-mail: j.mueller@example.com");
    // Cut at exactly 49 characters, even inside a word; the reports below name this cut and the
    // street's.
    EXPECT_EQ(text(lagos, f_company), "Lagos Logistics International Freight and Forward");
    EXPECT_EQ(text(lagos, f_street), "1600 Amphitheatre Parkway Building 43 Second Floo");
    EXPECT_EQ(text(lagos, f_city), "Mountain View");
    EXPECT_EQ(text(lagos, f_phone), "(650) 555-0123");
    // values_of gives the notes with a line break between the rows. The first row stops at 46
    // characters, since a blank and "octets" would bring it to 53, past the 49 a row holds.
    EXPECT_EQ(values_of(lagos)[f_notes],
              "Folded note that runs on past the seventy-five\noctets of a content line, with an "
              "escaped comma\nand a second line");
    // Every part of a card that finds no place is named, with its line; the e-mail address
    // takes the notes' free row, the title finds none.
    const std::vector<std::string> reports = {
        "f.vcf:1: card 1: ORG (line 5) unit \"Vertrieb\" not brought in: the company field holds "
        "the first unit",
        "f.vcf:1: card 1: BDAY (line 16) \"1961-02-28\" not brought in: a contact has no field "
        "for it",
        "f.vcf:1: card 1: ADR;TYPE=HOME (line 12) \"12 Elm St, Evanston, IL, 60201\" not brought "
        "in: a contact has one address",
        "f.vcf:1: card 1: ADR;TYPE=WORK (line 11) country \"USA\" not brought in: a contact's "
        "address has no field for it",
        "f.vcf:1: card 1: TEL;TYPE=HOME (line 10) \"773 555 0123\" not brought in: no phone field "
        "left for it",
        "f.vcf:1: card 1: EMAIL;TYPE=INTERNET (line 13) \"j.mueller@example.com\" placed in the "
        "notes as \"E-mail: j.mueller@example.com\"",
        "f.vcf:1: card 1: TITLE (line 6) \"Sales Manager\" not brought in: no free notes row for "
        "it",
        "f.vcf:1: card 1: notes: characters the code page lacks were folded: \"–\" -> \"-\"",
        "f.vcf:18: card 2: ADR;TYPE=WORK (line 23) country \"USA\" not brought in: a contact's "
        "address has no field for it",
        "f.vcf:18: card 2: company cut to 49 characters: \"Lagos Logistics International "
        "Freight and Forward\"",
        "f.vcf:18: card 2: street cut to 49 characters: \"1600 Amphitheatre Parkway Building 43 "
        "Second Floo\"",
    };
    EXPECT_EQ(plan.reports, reports);
}

TEST(vcard_reader, person_without_org_from_a_4_0_card)
{
    incoming_file in = read_vcards(fixture("person_without_org_4.0.vcf"));
    ASSERT_EQ(in.error, "");
    import_plan plan = plan_import({}, in.contacts, "p.vcf", "card");
    ASSERT_EQ(plan.records.size(), 1u);
    const profile& zoe = plan.records[0];
    // With no organization the person's name becomes the company, since that field may not stay
    // empty, and the contact field is left blank so that the name does not stand there twice.
    EXPECT_EQ(text(zoe, f_company), "Zoë Ångström");
    EXPECT_EQ(text(zoe, f_contact), "");
    EXPECT_EQ(text(zoe, f_street), "4 Pike Pl");
    EXPECT_EQ(text(zoe, f_city), "Seattle");
    EXPECT_EQ(text(zoe, f_zip), "98101");
    // "+44-20-7946-0958" has 16 characters and the field holds 14; without its hyphens it has 13
    // and fits.
    EXPECT_EQ(text(zoe, f_phone), "+442079460958");  // the work number, compacted to fit
    EXPECT_EQ(text(zoe, f_direct), "(206) 555-0187");
    EXPECT_EQ(text(zoe, f_notes), "Neighbour, plays cello; lent me a ladder");
    // Fatal, because the next lines index the list.
    ASSERT_EQ(plan.reports.size(), 2u);
    EXPECT_NE(plan.reports[0].find("country \"USA\" not brought in"), std::string::npos);
    EXPECT_NE(plan.reports[1].find("phone \"+44-20-7946-0958\" is longer than 14"),
              std::string::npos);
}

TEST(vcard_reader, latin1_2_1_card_with_bare_types_and_soft_line_breaks)
{
    incoming_file in = read_vcards(fixture("latin1_2.1_soft_line_breaks.vcf"));
    ASSERT_EQ(in.error, "");
    ASSERT_EQ(in.contacts.size(), 1u);
    std::vector<std::string> problems;
    // Makes the record straight from the values, with no plan around it. An empty list of problems
    // means that no text had to be cut or folded on the way into the fields.
    profile rec = profile_of(in.contacts[0].values, problems);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(text(rec, f_company), "Café Olé S.A.");
    EXPECT_EQ(text(rec, f_contact), "Begoña Peña");
    EXPECT_EQ(text(rec, f_street), "Calle Ocho 1500, Piso 2");
    EXPECT_EQ(text(rec, f_phone), "(305) 555-0110");
    EXPECT_EQ(text(rec, f_fax), "(305) 555-0111");
    // In quoted-printable an equals sign at the end of a line joins it to the next, and one that
    // belongs to the text is written =3D. The note must come out in one piece and still have its
    // own equals sign.
    EXPECT_EQ(text(rec, f_notes), "Prefers calls before 10 a.m. = early bird");
}

TEST(csv_reader, web_address_book_old_layout)
{
    incoming_file in = read_csv_contacts(fixture("web_address_book_old_header.csv"));
    ASSERT_EQ(in.error, "");
    import_plan plan = plan_import({}, in.contacts, "g.csv", "row");
    ASSERT_EQ(plan.records.size(), 2u);
    const profile& bay = plan.records[0];
    EXPECT_EQ(text(bay, f_company), "Bayview Supply, Inc.");
    EXPECT_EQ(text(bay, f_contact), "Priya Raman");
    EXPECT_EQ(text(bay, f_street), "500 Terry Francois St");
    EXPECT_EQ(text(bay, f_city), "San Francisco");
    EXPECT_EQ(text(bay, f_state), "CA");
    EXPECT_EQ(text(bay, f_phone), "(415) 555-0134");
    EXPECT_EQ(text(bay, f_direct), "(415) 555-0166");
    // The two lines of the note keep their rows, and the job title, which has no field of its own,
    // takes the third.
    EXPECT_EQ(values_of(bay)[f_notes],
              "Ordered 40 units, paid late\nAsk for PO number\nTitle: Buyer");
    // A person without an organization becomes the company.
    EXPECT_EQ(text(plan.records[1], f_company), "Tomás Ortega");
    EXPECT_EQ(text(plan.records[1], f_direct), "(512) 555-0177");
    const std::vector<std::string> reports = {
        "g.csv:2: row 1: phone 1 (Work) \"415-555-0135\" not brought in: no phone field left "
        "for it",  // the second work number of one cell
        "g.csv:2: row 1: column \"Organization 1 - Title\" \"Buyer\" placed in the notes as "
        "\"Title: Buyer\"",
    };
    EXPECT_EQ(plan.reports, reports);
}

TEST(csv_reader, web_address_book_new_layout)
{
    incoming_file in = read_csv_contacts(fixture("web_address_book_new_header.csv"));
    ASSERT_EQ(in.error, "");
    ASSERT_EQ(in.contacts.size(), 1u);
    std::vector<std::string> problems;
    profile rec = profile_of(in.contacts[0].values, problems);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(text(rec, f_company), "Northwind Traders");
    EXPECT_EQ(text(rec, f_contact), "Hannah J. Okonkwo-Baker");
    // The apartment is part of the one street field, after a comma.
    EXPECT_EQ(text(rec, f_street), "77 Rainier Ave S, Apt 5");
    EXPECT_EQ(text(rec, f_city), "Seattle");
    EXPECT_EQ(text(rec, f_zip), "98144");
    EXPECT_EQ(text(rec, f_phone), "(206) 555-0191");
    EXPECT_EQ(text(rec, f_fax), "(206) 555-0190");
    EXPECT_EQ(text(rec, f_notes), "Prefers e-mail");
}

TEST(csv_reader, mail_program_layout_in_windows_1252)
{
    incoming_file in = read_csv_contacts(fixture("mail_program_windows1252.csv"));
    ASSERT_EQ(in.error, "");
    import_plan plan = plan_import({}, in.contacts, "o.csv", "row");
    ASSERT_EQ(plan.records.size(), 2u);
    // The plan is in company order, so the file's second row comes first here. The reports further
    // down keep the order of the file and start with row 1, the French company.
    const profile& fabrikam = plan.records[0];
    const profile& societe = plan.records[1];
    EXPECT_EQ(text(societe, f_company), "Société Générale de Café");
    EXPECT_EQ(text(societe, f_contact), "François Lefèvre");
    EXPECT_EQ(text(societe, f_street), "12, rue de l'Église, Bâtiment B");
    EXPECT_EQ(text(societe, f_city), "Québec");
    EXPECT_EQ(text(societe, f_state), "QC");
    EXPECT_EQ(text(societe, f_zip), "G1R 4P5");
    EXPECT_EQ(text(societe, f_phone), "(418) 555-0100");
    EXPECT_EQ(text(societe, f_direct), "(418) 555-0199");
    EXPECT_EQ(text(societe, f_fax), "(418) 555-0102");
    // The dash of the note is not in the code page and becomes a hyphen, which is reported; the
    // quotation marks are kept.
    EXPECT_EQ(values_of(societe)[f_notes],
              "Wants the \"premium\" blend - 20 kg\nE-mail: f.lefevre@example.com\nTitle: Acheteur");
    EXPECT_EQ(text(fabrikam, f_company), "Fabrikam, Inc.");
    // "(425) 555-0133" already takes all 14 characters, so a number with an extension gives up the
    // template: 10 digits, an x and 42 make 13.
    EXPECT_EQ(text(fabrikam, f_phone), "4255550133x42");
    const std::vector<std::string> reports = {
        "o.csv:2: row 1: column \"Home Phone\" \"(418) 555-0150\" not brought in: no phone field "
        "left for it",
        "o.csv:2: row 1: column \"E-mail Address\" \"f.lefevre@example.com\" placed in the notes "
        "as \"E-mail: f.lefevre@example.com\"",
        "o.csv:2: row 1: column \"Job Title\" \"Acheteur\" placed in the notes as \"Title: "
        "Acheteur\"",
        "o.csv:2: row 1: notes: characters the code page lacks were folded: \"–\" -> \"-\"",
        "o.csv:3: row 2: phone \"425-555-0133 ext. 42\" has the extension 42: stored as "
        "\"4255550133x42\"",
    };
    EXPECT_EQ(plan.reports, reports);
}

TEST(csv_reader, mail_program_layout_with_trailing_commas)
{
    incoming_file in = read_csv_contacts(fixture("mail_program_trailing_commas.csv"));
    ASSERT_EQ(in.error, "");
    ASSERT_EQ(in.contacts.size(), 1u);
    std::vector<std::string> problems;
    profile rec = profile_of(in.contacts[0].values, problems);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(text(rec, f_company), "Kendall Biotech");
    EXPECT_EQ(text(rec, f_contact), "Dr. Li Wei");  // the display name wins over first and last
    EXPECT_EQ(text(rec, f_street), "1 Kendall Sq, Bldg 200");
    // A postal code is text; read as a number it would lose its leading zero.
    EXPECT_EQ(text(rec, f_zip), "02139");
    EXPECT_EQ(text(rec, f_phone), "(617) 555-0121");
    EXPECT_EQ(text(rec, f_fax), "(617) 555-0122");
}

TEST(damaged_files, are_refused_with_the_line_that_shows_it)
{
    // `vcard` picks the reader, and `line` is where the error must point, counted from 1.
    struct row {
        const char* shows;
        bool vcard;
        std::string text;
        int line;
    };
    const row rows[] = {
        {"a card that never ends", true, "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:A\r\n", 1},
        {"a card inside a card", true, "BEGIN:VCARD\r\nFN:A\r\nBEGIN:VCARD\r\nEND:VCARD\r\n", 3},
        {"an end without a card", true, "END:VCARD\r\n", 1},
        {"text between cards", true,
         "BEGIN:VCARD\r\nFN:A\r\nEND:VCARD\r\nhello\r\nBEGIN:VCARD\r\nFN:B\r\nEND:VCARD\r\n", 4},
        {"a line that is no content line", true,
         "BEGIN:VCARD\r\nFN:A\r\njust text\r\nEND:VCARD\r\n", 3},
        {"a line that is no content line after base64 data", true,
         "BEGIN:VCARD\r\nPHOTO;ENCODING=BASE64:QUJD\r\nREVG\r\n\r\nFN:A\r\njust text\r\n"
         "END:VCARD\r\n",
         6},
        {"a CSV file given as cards", true, "Company,First Name\r\nAcme,Jo\r\n", 1},
        {"a binary file", true, std::string("BEGIN:VCARD\r\nFN:\0\r\nEND:VCARD\r\n", 28), 2},
        {"a quoted field that never ends", false, "Company,Notes\r\nAcme,\"open\r\nstill\r\n", 2},
        {"text after a closing quote", false, "Company,Notes\r\n\"Acme\"x,y\r\n", 2},
        {"a quote inside a plain field", false, "Company,Notes\r\nAc\"me,y\r\n", 2},
        {"a row longer than its header", false, "Company,Notes\r\nAcme,a,b\r\n", 2},
        {"an unknown header", false, "Firma,Strasse\r\nAcme,Hauptstr. 1\r\n", 1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.shows);
        incoming_file in = r.vcard ? read_vcards(r.text) : read_csv_contacts(r.text);
        EXPECT_NE(in.error, "");
        EXPECT_EQ(in.error_line, r.line) << in.error;
        // A damaged file gives no contacts at all, not even those before the damage: with "text
        // between cards" a complete card stands ahead of the bad line.
        EXPECT_TRUE(in.contacts.empty());
    }
}

TEST(csv, fields_with_quotes_commas_and_line_breaks_read_back_as_written)
{
    // One cell for each case of the writer: nothing to quote, a comma, quotes, a line break,
    // blanks at the ends, and an empty cell in last place.
    const std::vector<std::string> cells = {"plain",      "with, comma", "say \"hi\"",
                                            "two\nlines", " padded ",    ""};
    std::string out;
    put_csv_row(out, cells);
    // Quotes inside a cell are doubled and its line break goes out as CR LF. Blanks at the ends
    // also call for quotes, while the empty cell is just the nothing after the last comma.
    EXPECT_EQ(out, "plain,\"with, comma\",\"say \"\"hi\"\"\",\"two\r\nlines\",\" padded \",\r\n");
    csv_table table = read_csv(out + out);
    ASSERT_EQ(table.error, "");
    ASSERT_EQ(table.rows.size(), 2u);
    // The line break is a bare LF again, though the file holds CR LF.
    EXPECT_EQ(table.rows[0].cells, cells);
    EXPECT_EQ(table.rows[1].line, 3);  // the line break inside the quotes counts
}

namespace {
// UTF-16 with its byte order mark, as Windows programs save "Unicode" text.
std::string utf16(const std::string& utf8, bool little)
{
    // The mark is U+FEFF in the byte order of the rest: FF FE for little-endian, FE FF for
    // big-endian.
    std::string out = little ? "\xFF\xFE" : "\xFE\xFF";
    for (char32_t cp : decode_utf8(utf8)) {
        // Appends one 16-bit unit. The two bytes go in as a braced list, so the zero byte that
        // comes with each ASCII letter is kept and does not end the string.
        auto put = [&](char32_t unit) {
            char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
            out += little ? std::string{low, high} : std::string{high, low};
        };
        if (cp >= 0x10000) {
            // Characters past U+FFFF take two units. For U+1F600, 0xF600 is left after the
            // subtraction: its upper bits, 0x3D, give D83D and its lower ten, 0x200, give DE00.
            put(0xD800 + ((cp - 0x10000) >> 10));
            put(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            put(cp);
        }
    }
    return out;
}
}  // namespace

TEST(exchange_files, unicode_text_byte_order_marks_and_dos_end_marks_are_read)
{
    // Holds a letter the code page has and an emoji it lacks, which comes out as "?" in the rows
    // below.
    const std::string card =
        "BEGIN:VCARD\r\nVERSION:3.0\r\nORG:Caf\xC3\xA9 \xF0\x9F\x98\x80\r\n"
        "END:VCARD\r\n";
    const std::string csv = "Company,Notes\r\nCaf\xC3\xA9,fine\r\n";
    struct row {
        const char* shows;
        bool vcard;
        std::string bytes;
        std::string company;
    };
    // The end marks stand after the last line end, where they must not be taken for one more line
    // or row. In the photo row the second base64 line has no leading blank, and ORG after it must
    // still be found.
    const row rows[] = {
        {"UTF-16 little-endian card", true, utf16(card, true), "Café ?"},
        {"UTF-16 big-endian CSV", false, utf16(csv, false), "Café"},
        {"UTF-8 with its mark", false, "\xEF\xBB\xBF" + csv, "Café"},
        {"a DOS end-of-file mark after the card", true, card + "\x1A", "Café ?"},
        {"and after the rows", false, csv + "\x1A\x1A", "Café"},
        {"a phone's photo whose base64 lines are not folded", true,
         "BEGIN:VCARD\r\nVERSION:2.1\r\nPHOTO;ENCODING=BASE64;TYPE=JPEG:/9j/4AAQ\r\nSkZJRgAB\r\n"
         "\r\nORG:Caf\xC3\xA9\r\nEND:VCARD\r\n",
         "Café"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.shows);
        incoming_file in = r.vcard ? read_vcards(r.bytes) : read_csv_contacts(r.bytes);
        ASSERT_EQ(in.error, "");
        ASSERT_EQ(in.contacts.size(), 1u);
        std::vector<std::string> problems;
        // The problems are collected but not checked here, as the emoji cannot go into the field
        // unchanged.
        EXPECT_EQ(text(profile_of(in.contacts[0].values, problems), f_company), r.company);
    }
}

// A file is read a piece at a time: a line end, a UTF-16 character or DOS end-of-file marks that
// a piece boundary cuts in two read as they do anywhere else.
TEST(exchange_files, a_file_reads_the_same_a_piece_at_a_time_as_whole)
{
    // The rows below reach the boundary only if text_lines reads pieces of this size; a change of
    // the size there has to be made here too.
    const std::size_t piece = 64 * 1024;
    // 65,535 bytes, so whatever follows takes the last byte of the first piece: in the first row
    // the CR is at offset 65,535 and its LF opens the second piece.
    const std::string a(piece - 1, 'a');
    // 32,766 units and the mark are 65,534 bytes. The first half of the surrogate pair fills the
    // piece and the second half begins the next one.
    const std::string half(piece / 2 - 2, 'a');  // UTF-16 units up to the boundary, its mark first
    struct row {
        const char* shows;
        std::string bytes;
        std::vector<std::string> lines;
    };
    // An end mark with text after it is ordinary text; those at the very end are dropped and make
    // no empty line. A CR alone ends a line, and a last line without an end still counts. "\x1A"
    // and "b" are separate literals because b is a hex digit and would join the escape.
    const row rows[] = {
        {"CR LF across the boundary", a + "\r\nnext\r\n", {a, "next"}},
        {"a CR alone at the boundary", a + "\rnext", {a, "next"}},
        {"a UTF-16 surrogate pair across it",
         utf16(half + "\xF0\x9F\x98\x80\r\nnext", true),
         {half + "\xF0\x9F\x98\x80", "next"}},
        {"an end mark at the boundary, text after it",
         a + "\x1A" + "b\r\n\x1A\x1A",
         {a + "\x1A" + "b"}},
        {"end marks across the boundary at the end", a.substr(1) + "\x1A\x1A\x1A", {a.substr(1)}},
        {"a UTF-8 mark and a last line without its end",
         "\xEF\xBB\xBF" + a + "x\r\ny",
         {a + "x", "y"}},
    };
    // mkdtemp writes the name it chose over the X's, so this must be an array that can be changed.
    char pattern[] = "/tmp/quilport-lines-XXXXXX";
    const std::string dir = mkdtemp(pattern);
    for (const row& r : rows) {
        SCOPED_TRACE(r.shows);
        // The unnamed stream is closed at the end of this statement, so the bytes are in the file
        // before it is opened below. Each row overwrites the file of the one before.
        std::ofstream(dir + "/in.txt", std::ios::binary) << r.bytes;
        dos_file file(dir + "/in.txt", "rb");
        text_lines lines(file);
        std::vector<std::string> read;
        std::string line;
        while (lines.next(line)) {
            read.push_back(line);
            // number() is the number of the line just returned, counted from 1.
            EXPECT_EQ(lines.number(), static_cast<int>(read.size()));
        }
        // next() has returned false by now; the empty error tells the end of the file from a
        // failure.
        EXPECT_EQ(lines.error(), "");
        EXPECT_EQ(read, r.lines);
    }
    std::filesystem::remove_all(dir);
}

TEST(csv_reader, a_display_name_that_repeats_the_organisation_names_no_person)
{
    // The first row has no other name, so the person stays blank. The second has a first and last
    // name, which are used because the display name is only the company again; where it differs,
    // it wins over them, as with "Dr. Li Wei" above.
    incoming_file in = read_csv_contacts(
        "First Name,Last Name,Display Name,Organization\r\n"
        ",,Kendall Biotech,Kendall Biotech\r\n"
        "Li,Wei,Kendall Labs,Kendall Labs\r\n");
    ASSERT_EQ(in.error, "");
    ASSERT_EQ(in.contacts.size(), 2u);
    EXPECT_EQ(in.contacts[0].values[f_contact], "");
    EXPECT_EQ(in.contacts[1].values[f_contact], "Li Wei");
}

// Group numbers are whatever a header says: one too large for a number is no group this program
// knows, and its column is left out like any other unknown one.
TEST(csv_reader, a_numbered_column_of_any_number_is_read_or_left_out)
{
    struct row {
        const char* group;  // the third column's name
        const char* phone;  // what the main phone holds
    };
    // The twenty nines fit no 64-bit number. 2147483600 does fit a 32-bit int but is only 47 below
    // its maximum, so arithmetic on it could overflow although reading it succeeds. The last row
    // tries the same with an address group.
    const row rows[] = {
        {"Phone 1 - Value", "(212) 555-0100"},
        {"Phone 99999999999999999999 - Value", ""},
        {"Phone 2147483600 - Value", ""},
        {"Address 99999999999 - City", ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.group);
        incoming_file in = read_csv_contacts("Company,Notes," + std::string(r.group) +
                                             "\r\nAcme,note,212 555 0100\r\n");
        // One unknown column does not make the file an error, since Company and Notes are known.
        ASSERT_EQ(in.error, "");
        ASSERT_EQ(in.contacts.size(), 1u);
        std::vector<std::string> problems;
        profile rec = profile_of(in.contacts[0].values, problems);
        EXPECT_EQ(text(rec, f_phone), r.phone);
        // The number in the third column must not turn up as a city either, which is what the last
        // row would show.
        EXPECT_EQ(text(rec, f_city), "");
    }
}

// A 4.0 card's number as a tel: URI: its parameters (an extension) follow a semicolon and are
// no part of the number, which keeps all its digits and its template form.
TEST(vcard_reader, a_tel_uri_gives_its_number_and_reports_what_follows_it)
{
    struct row {
        const char* value;
        const char* phone;
        const char* report;  // "" when none
    };
    const row rows[] = {
        {"tel:+1-415-555-0100", "(415) 555-0100", ""},
        {"tel:+1-415-555-0100;ext=12", "(415) 555-0100",
         "TEL;TYPE=VOICE,WORK (line 4) \"ext=12\" not brought in"},
        {"TEL:555-0100;ext=7", "555-0100", "\"ext=7\" not brought in"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.value);
        incoming_file in = read_vcards(std::string("BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Ann Lee\r\n"
                                                   "TEL;VALUE=uri;TYPE=\"voice,work\":") +
                                       r.value + "\r\nEND:VCARD\r\n");
        ASSERT_EQ(in.error, "");
        import_plan plan = plan_import({}, in.contacts, "a.vcf", "card");
        ASSERT_EQ(plan.records.size(), 1u);
        EXPECT_EQ(text(plan.records[0], f_phone), r.phone);
        // The text after << is evaluated only when the check fails, so front() is not called on an
        // empty list.
        if (*r.report == '\0') {
            EXPECT_TRUE(plan.reports.empty()) << plan.reports.front();
        } else {
            ASSERT_EQ(plan.reports.size(), 1u);
            EXPECT_NE(plan.reports[0].find(r.report), std::string::npos) << plan.reports[0];
        }
    }
}

// A card shown as a company names the company in FN as well as in ORG; the person it is about,
// if any, stands in N.
TEST(vcard_reader, a_company_card_takes_its_person_from_n)
{
    struct row {
        const char* n;
        const char* contact;
    };
    // N gives the family name first, and the contact field wants it last. When its parts are all
    // empty there is no person, and the company in FN must not be put in that place.
    const row rows[] = {
        {"N:Appleseed;John;;;", "John Appleseed"},
        {"N:;;;;", ""},
        {"N:Lee;Ann;;;", "Ann Lee"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.n);
        incoming_file in = read_vcards(std::string("BEGIN:VCARD\r\nVERSION:3.0\r\n") + r.n +
                                       "\r\nFN:Acme Corp\r\nORG:Acme Corp;\r\n"
                                       "X-ABShowAs:COMPANY\r\nEND:VCARD\r\n");
        ASSERT_EQ(in.error, "");
        ASSERT_EQ(in.contacts.size(), 1u);
        // ORG ends in a semicolon, which adds an empty second unit; nothing of it may show in the
        // company.
        EXPECT_EQ(in.contacts[0].values[f_company], "Acme Corp");
        EXPECT_EQ(in.contacts[0].values[f_contact], r.contact);
    }
}

TEST(round_trip, a_no_break_space_at_the_ends_of_a_field_is_trimmed_as_a_blank_is)
{
    // Folded to a blank only once the text is in the code page: trimmed after that, an export
    // of the record reads back the same.
    const std::string card =
        "BEGIN:VCARD\r\nVERSION:3.0\r\nORG:\xC2\xA0Leading Blank Co\xC2\xA0\r\nEND:VCARD\r\n";
    import_plan plan = plan_import({}, read_vcards(card).contacts, "file", "card");
    ASSERT_EQ(plan.records.size(), 1u);
    // 16 characters of name and one blank of padding: the no-break spaces at both ends are gone,
    // and the name starts at the first byte.
    EXPECT_EQ(std::string(plan.records[0].company, 17), "Leading Blank Co ");  // padded
    EXPECT_EQ(bytes_of(back_through(read_vcards(vcard_of(plan.records[0], "contacts")))),
              bytes_of(plan.records[0]));
}

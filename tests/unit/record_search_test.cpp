// Finding records by any text: what a search finds in one contact or event (case, accents,
// digits against each phone form, the ends of fields), and the search through a file, which
// starts after the current record and wraps once.
#include "core/record_search.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/screen/contact_builder.h"

namespace {

// Pads with blanks up to width, but resize also cuts a longer text, so a row handed in here must
// fit its width.
std::string padded(std::string text, std::size_t width)
{
    text.resize(width, ' ');
    return text;
}

// The code page's bytes for the accented letters a test types, as the screen's field holds them.
std::string cp437(std::string text)
{
    // Covers just the letters the tests type. A letter missing here stays as its UTF-8 bytes and
    // would match nothing on the code page side, so a new test letter needs a row.
    const std::pair<const char*, char> letters[] = {
        {"ü", '\x81'}, {"ö", '\x94'}, {"É", '\x90'}, {"é", '\x82'}, {"Ñ", '\xA5'}, {"ñ", '\xA4'},
        {"ú", '\xA3'}, {"Ü", '\x9A'}, {"Ö", '\x99'}, {"ï", '\x8B'}, {"Ä", '\x8E'}};
    // Each pass turns one multi-byte UTF-8 sequence into a single byte and searches again from the
    // start, so the inner loop ends once no copy of that letter is left.
    for (const auto& [utf8, byte] : letters)
        for (std::size_t at; (at = text.find(utf8)) != std::string::npos;)
            text.replace(at, std::strlen(utf8), 1, byte);
    return text;
}

// A contact with something in every field: accented letters, fields filled to their last
// character (state, zip, phone, the last row of the notes), phone numbers in three forms.
profile sample()
{
    profile p = blank_contact(cp437("Müller & Söhne GmbH"));
    put_text(p.street, cp437("Königsallee 12"));
    put_text(p.city, "Springfield");
    put_text(p.state, "IL");
    put_text(p.zip, "62701-4321");
    put_text(p.phone, "(217) 555-0123");
    put_text(p.contact, cp437("JOSÉ Ñúñez"));
    put_text(p.direct, "217.555.0199");
    put_text(p.fax, "217-555-0177");
    put_text(p.initial, "01/02/95 Mon");
    put_text(p.next, "03/04/95 Sat");
    // Three rows of 49 characters without line breaks: a blank one, the invoice row, and 44 + 5
    // characters that put the full stop of "Ciao." on the 147th and last place. The cases for a
    // blank row and for the last character depend on these widths.
    put_text(p.notes, padded("", 49) + padded("invoice 4711", 49) +
                          padded("E-mail: jn@example.com", 44) + "Ciao.");
    return p;
}

// One search and its expected outcome, used by the parameterized contact cases and by the event
// test's own table.
struct search_case {
    const char* what;
    const char* text;  // as typed, in UTF-8 (turned into code page bytes)
    bool found;
};

// GoogleTest finds this by argument-dependent lookup and prints a failing parameter with it;
// otherwise it would show the struct as raw bytes.
void PrintTo(const search_case& c, std::ostream* out) { *out << c.what << ": \"" << c.text << '"'; }

class contact_search : public testing::TestWithParam<search_case> {};

TEST_P(contact_search, finds_the_text_in_one_field_or_not_at_all)
{
    // Built anew for each case, so no case depends on another.
    const profile p = sample();
    const search_text text(cp437(GetParam().text));
    EXPECT_EQ(text.matches(reinterpret_cast<const char*>(&p), contact_layout), GetParam().found);
}

// Several misses are chosen so that they would be hits if fields ran together: the phone's digits
// end in 0123 and the direct number's begin with 2175, so "01232175" would turn up in the two
// joined.
const search_case contact_cases[] = {
    {"exact company", "Müller & Söhne GmbH", true},
    {"lower case", "müller", true},
    {"upper case", "MÜLLER", true},
    {"without the accent", "muller", true},
    {"without the accent, upper case", "MULLER", true},
    {"an accent where the field has none", "Sprïngfield", true},
    {"the accented capital by its small letter", "josé ñúñez", true},
    {"the accented capital by its plain letter", "jose nunez", true},
    {"a letter that is not there", "mueller", false},
    {"inside a word", "önigsal", true},
    {"the state", "il", true},
    {"the zip", "62701", true},
    {"a field at its last character (zip)", "-4321", true},
    {"a field at its last character (phone)", "0123", true},
    {"a date", "03/04/95", true},
    {"blanks around the text are not part of it", "  springfield  ", true},
    {"the end of a word before the padding", "GmbH", true},
    {"the last character of the last field", "ciao.", true},
    {"the notes row after a blank row", "invoice 4711", true},
    {"not across two fields", "GmbH Königsallee", false},
    {"not into the padding and the next field", "springfield il", false},
    {"not from a full field into the next", "0123 jos", false},
    // Digits alone find a phone field with its punctuation taken out.
    {"ten digits against (217) 555-0123", "2175550123", true},
    {"seven digits against (217) 555-0123", "5550123", true},
    {"digits against 217.555.0199 (direct)", "2175550199", true},
    {"digits against 217-555-0177 (fax)", "5550177", true},
    {"the phone as written", "(217) 555-0123", true},
    {"a part as written", "555-0123", true},
    {"digits of no phone", "5550124", false},
    {"digits across two phone fields", "01232175", false},
    {"digits with a dash are no digit search", "217555-0123", false},
    {"not found", "Shelbyville", false},
    {"only blanks find nothing", "   ", false},
};
INSTANTIATE_TEST_SUITE_P(cases, contact_search, testing::ValuesIn(contact_cases));

TEST(event_search, looks_at_date_company_and_comment)
{
    e ev;
    // Gives every byte a defined value first, so nothing the three puts leave alone is
    // indeterminate when the search reads it.
    std::memset(&ev, ' ', sizeof ev);
    put_text(ev.date, "01/15/26 Thu");
    put_text(ev.company, cp437("Müller & Söhne GmbH"));
    put_text(ev.comment, "Send invoice 4711");
    const search_case cases[] = {
        {"date", "01/15/26", true},
        {"weekday", "thu", true},
        {"company", "MULLER", true},
        {"comment at its end", "invoice 4711", true},
        {"digits are plain text", "4711", true},
        {"across date and company", "Thu Müller", false},
        {"not found", "4712", false},
    };
    for (const search_case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(
            search_text(cp437(c.text)).matches(reinterpret_cast<const char*>(&ev), event_layout),
            c.found);
    }
}

TEST(fold_letter, the_accented_letters_fold_to_their_plain_letters_and_nothing_else_moves)
{
    // Bytes 0x80 .. 0xA5 of the code page; '.' where the byte is no accented letter (æ and Æ,
    // which fold together, and the signs between).
    const std::string plain = "cueaaaaceeeiiiaae..ooouuyou.....aiounn";
    // The position in the string gives the byte: k = 16 is 0x90, É, and plain[16] is 'e'.
    for (std::size_t k = 0; k < plain.size(); ++k) {
        const auto ch = static_cast<unsigned char>(0x80 + k);
        if (plain[k] != '.') {
            EXPECT_EQ(fold_letter(ch), plain[k]) << "byte " << int(ch);
        }
    }
    EXPECT_EQ(fold_letter(0x92), 0x91) << "Æ as æ";
    // The counter is an int because an unsigned char would wrap at 255 and never reach 256.
    for (int ch = 0; ch < 256; ++ch) {
        // The bytes that folding must change. The range checks come before plain[ch - 0x80], which
        // keeps the index inside the string; 0x92 is named apart because its place in the string
        // is a '.'.
        const bool letter =
            (ch >= 'A' && ch <= 'Z') || ch == 0x92 ||
            (ch >= 0x80 && ch < 0x80 + static_cast<int>(plain.size()) && plain[ch - 0x80] != '.');
        if (letter) {
            // Checks only that the byte changes; for 'A' to 'Z' the folded value itself is not
            // compared here.
            EXPECT_NE(fold_letter(static_cast<unsigned char>(ch)), ch) << "byte " << ch;
        } else {
            EXPECT_EQ(fold_letter(static_cast<unsigned char>(ch)), ch) << "byte " << ch;
        }
    }
}

TEST(damaged_record, a_match_never_runs_over_a_field_whose_nul_is_gone)
{
    profile p = sample();
    put_text(p.company, std::string(49, 'Q'));
    // Index 49 follows the 49 Qs directly, so a scan that relied on finding a NUL would run on
    // into whatever comes next.
    p.company[49] = 'Z';  // where the NUL belongs
    const char* bytes = reinterpret_cast<const char*>(&p);
    EXPECT_TRUE(search_text("qqqq").matches(bytes, contact_layout));
    EXPECT_FALSE(search_text("qqqqz").matches(bytes, contact_layout));
    // K is the first letter of the street, so this would be found only by a match running out of
    // the company field.
    EXPECT_FALSE(search_text("zk").matches(bytes, contact_layout));
}

// A contact file of companies, and the search through it from a current record.
class file_search : public testing::Test {
protected:
    // mkdtemp writes the unique name into the array, which therefore must be writable. No contact
    // file exists until given() is called, and the missing-file test relies on that.
    void SetUp() override
    {
        char pattern[] = "/tmp/quillmar-search-XXXXXX";
        dir_ = mkdtemp(pattern);
        path_ = (dir_ / "contacts.dat").string();
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Writes the records back to back from the start of the file, so the first contact is record
    // 1. The stream closes on return, which flushes the bytes before a search opens the path.
    void given(const std::vector<profile>& contacts) const
    {
        std::ofstream out(path_, std::ios::binary);
        for (const profile& p : contacts)
            out << bytes_of(p);
    }
    // An after of 0 means no current record, and a result of 0 means no match. The text is not
    // passed through cp437, so callers keep to ASCII.
    uint32_t next(const char* text, uint32_t after, uint32_t total) const
    {
        return find_next_record(path_.c_str(), contact_layout, search_text(text), after, total);
    }

    std::filesystem::path dir_;
    std::string path_;
};

TEST_F(file_search, goes_on_after_the_current_record_and_wraps_once)
{
    given({contact("Able"), contact("Bell Acme"), contact("Carr"), contact("Acme Dunn")});
    struct row {
        const char* what;
        const char* text;
        uint32_t after, found;
    };
    // With four records, a search after 3 visits 4, 1, 2, 3: "able" gives 1, and "carr" comes back
    // to 3 itself. No company contains "of acme", so the last row depends on the text contact()
    // puts elsewhere in the record.
    const row rows[] = {
        {"the next one after the current", "acme", 1, 2},
        {"from a match to the next", "acme", 2, 4},
        {"wraps past the last", "acme", 4, 2},
        {"the current one itself comes last", "carr", 3, 3},
        {"the only match before the current", "able", 3, 1},
        {"not found anywhere", "zeta", 2, 0},
        {"no current record yet: from the first", "able", 0, 1},
        {"each contact's own city", "of acme", 1, 4},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(next(r.text, r.after, 4), r.found);
    }
}

TEST_F(file_search, reads_past_a_block_and_to_the_last_record_of_a_large_file)
{
    // Over 2 MiB: the matches stand in the second and third blocks and in the last record.
    std::vector<profile> many;
    for (int k = 1; k <= 5000; ++k)
        many.push_back(contact("Company " + std::to_string(k)));
    // Index 2999 is record 3000, as records count from 1.
    put_text(many[2999].fax, "(303) 555-0199");
    // 98 blanks skip two rows of 49, so the text stands in the third row of the notes.
    put_text(many[4999].notes, padded("", 98) + padded("last one", 49));
    given(many);
    EXPECT_EQ(next("3035550199", 1, 5000), 3000u);
    EXPECT_EQ(next("last one", 3000, 5000), 5000u);
    // Looks at record 5000 first, then starts over at 1 and reaches 4321.
    EXPECT_EQ(next("company 4321", 4999, 5000), 4321u) << "after the wrap";
    EXPECT_EQ(next("company 5001", 1, 5000), 0u);
}

TEST_F(file_search, a_missing_file_or_an_empty_text_finds_nothing)
{
    EXPECT_EQ(next("able", 0, 3), 0u) << "no file";
    given({contact("Able")});
    EXPECT_EQ(next("", 0, 1), 0u);
    // The file does hold a match here; the total of 0 alone keeps it from being found.
    EXPECT_EQ(next("able", 0, 0), 0u) << "no records";
}

TEST_F(file_search, all_matches_in_order_with_their_bytes)
{
    given({contact("Acme"), contact("Bell"), contact("Acme West")});
    dos_file file(path_, "rb");
    std::vector<std::string> found;
    ASSERT_TRUE(search_records(
        file, contact_layout, search_text("ACME"), 1, 3, [&](uint32_t number, const char* record) {
            // The length is given because a field is filled out with blanks: nine bytes hold
            // "Acme" and five blanks, or exactly "Acme West".
            found.push_back(std::to_string(number) + " " + std::string(record, 9));
            return true;
        }));
    EXPECT_EQ(found, (std::vector<std::string>{"1 Acme     ", "3 Acme West"}));
    // Four records are asked of a file of three. The callback returns true, so the false result
    // cannot come from it.
    EXPECT_FALSE(search_records(file, contact_layout, search_text("x"), 1, 4,
                                [](uint32_t, const char*) { return true; }))
        << "a file shorter than asked for";
}

}  // namespace

/*
 * Pins down, byte for byte, how the text helpers trim, change case and read fixed-width fields,
 * mostly from tables of inputs and expected results.
 */
#include "core/text.h"

#include <string>

#include <gtest/gtest.h>

namespace {
struct trim_case {
    std::string text, both_ends, end_only;
};

TEST(text_test, trimmed_cuts_blanks_and_tabs_at_both_ends_trimmed_end_blanks_behind_only)
{
    // A tab stops trimmed_end: " \t " loses its last blank and keeps " \t", while trimmed leaves
    // nothing.
    const trim_case cases[] = {
        {"", "", ""},
        {"   ", "", ""},
        {" \t ", "", " \t"},
        {"  Acme Ltd  ", "Acme Ltd", "  Acme Ltd"},
        {"\tTEL\t", "TEL", "\tTEL\t"},
        {"a  b", "a  b", "a  b"},
        {"x", "x", "x"},
    };
    for (const trim_case& c : cases) {
        EXPECT_EQ(trimmed(c.text), c.both_ends) << '"' << c.text << '"';
        EXPECT_EQ(trimmed_end(c.text), c.end_only) << '"' << c.text << '"';
    }
}

TEST(text_test, case_changes_only_letters_and_keeps_code_page_bytes)
{
    EXPECT_EQ(upper("quoted-Printable 8bit"), "QUOTED-PRINTABLE 8BIT");
    // In code page 437, 0x9A is the capital of 0x81, so lowering by code page would change the
    // last byte.
    EXPECT_EQ(lower("CP437 Text\x81\x9A"), "cp437 text\x81\x9A");
    // The length 3 carries the NUL and the letter behind it into the string.
    EXPECT_EQ(upper(std::string("a\0b", 3)), std::string("A\0B", 3));
}

struct field_case {
    const char* bytes;
    // Field width handed to field_text; it may end before the literal does, as 8 cuts "Acme Ltd
    // and more" to "Acme Ltd".
    std::size_t chars;
    std::string text;
};

TEST(text_test, field_text_stops_at_the_nul_or_the_field_end_whichever_comes_first)
{
    const field_case cases[] = {
        {"Acme   \0junk", 12, "Acme"},  // what follows the NUL is no text
        {"Acme   Ltd  ", 12, "Acme   Ltd"},
        {"Acme Ltd and more", 8, "Acme Ltd"},  // no NUL within the field: all of it
        {"      \0", 7, ""},
        {" lead  ", 7, " lead"},
    };
    for (const field_case& c : cases)
        EXPECT_EQ(field_text(c.bytes, c.chars), c.text) << c.bytes;
}
}  // namespace

#include <set>

#include <gtest/gtest.h>

#include "platform/cp437.h"
#include "platform/palette.h"

TEST(cp437, every_byte_has_its_own_glyph_and_maps_back)
{
    std::set<char32_t> seen;
    for (int ch = 1; ch < 256; ++ch) {
        SCOPED_TRACE(ch);
        char32_t glyph = cp437_to_unicode(static_cast<unsigned char>(ch));
        EXPECT_TRUE(seen.insert(glyph).second) << "glyph shared by two bytes";
        EXPECT_EQ(cp437_from_unicode(glyph), ch);
        if (ch >= 0x20 && ch < 0x7F) {
            EXPECT_EQ(glyph, static_cast<char32_t>(ch)) << "ASCII must show as itself";
        }
    }
    EXPECT_EQ(cp437_to_unicode(0), U' ');
}

TEST(cp437, the_screens_own_characters)
{
    struct row {
        unsigned char ch;
        char32_t glyph;
    };
    const row rows[] = {
        {177, U'▒'},  {0xC9, U'╔'}, {0xCD, U'═'}, {0xBB, U'╗'}, {0xBA, U'║'}, {0xC8, U'╚'},
        {0xBC, U'╝'}, {0xDA, U'┌'}, {0xC4, U'─'}, {0xBF, U'┐'}, {0xB3, U'│'}, {0xC0, U'└'},
        {0xD9, U'┘'}, {0xDB, U'█'}, {0x82, U'é'}, {0xE1, U'ß'}, {0x7F, U'⌂'}, {0x01, U'☺'},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.ch));
        EXPECT_EQ(cp437_to_unicode(r.ch), r.glyph);
    }
    EXPECT_EQ(cp437_from_unicode(U'€'), -1);
}

// The classic fault: taking BIOS colour numbers as ANSI ones swaps blue with red and cyan with
// brown/yellow.
TEST(palette, bios_colours_become_curses_colours)
{
    // BIOS: black blue green cyan red magenta brown lightgrey, then their bright forms.
    const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    for (int bios = 0; bios < 16; ++bios) {
        SCOPED_TRACE(bios);
        EXPECT_EQ(curses_colour(bios), expected[bios]);
    }
}

/*
 * Converts text between UTF-8, two 8-bit sets and code page 437 bytes. The validity check and the
 * decoding to code points share one strict sequence decoder, so they agree on what is valid. Text
 * on its way to storage is decoded, composed and then mapped one code point at a time, with a fold
 * to ASCII where no code page byte may be used.
 */
#include "quilport/text_codec.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "core/text.h"
#include "platform/cp437.h"
#include "quilport/fold.h"

namespace {
// Windows-1252 at 0x80-0x9F; 0 where the set has no character (the byte is taken as Latin-1).
constexpr char16_t windows1252_high[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// The length of the UTF-8 sequence at `text[i]`, or 0 when none starts there.
std::size_t sequence_at(std::string_view text, std::size_t i, char32_t& cp)
{
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    if (lead < 0x80) {
        cp = lead;
        return 1;
    }
    // The lead byte gives the length: C3 means 2. Bytes 80 to C1 start nothing: 80 to BF are
    // continuation bytes, and C0 and C1 could only spell ASCII in two bytes.
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || i + length > text.size())
        return 0;
    // The mask keeps the lead's payload bits: for C3 A9, 0xC3 & 0x1F is 3, and (3 << 6) | 0x29 is
    // 0xE9, "é".
    cp = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // Refuses overlong forms, such as E0 80 80 for 0, values past U+10FFFF, and surrogates.
    constexpr char32_t smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < smallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return length;
}
std::string hex_of(char32_t cp)
{
    char text[9];
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(cp));
    return text;
}
}  // namespace

charset charset_named(std::string_view name)
{
    std::string n = lower(name);
    if (n == "iso-8859-1" || n == "iso8859-1" || n == "latin1" || n == "latin-1" ||
        n == "us-ascii" || n == "ascii")
        return charset::latin1;
    if (n == "windows-1252" || n == "cp1252")
        return charset::windows1252;
    return charset::utf8;
}

bool is_utf8(std::string_view bytes)
{
    char32_t cp;
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t length = sequence_at(bytes, i, cp);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

std::string to_utf8(std::string_view bytes, charset set)
{
    // Validity is judged for the whole text: one bad sequence sends every byte through the 8-bit
    // path, so a good "é" (C3 A9) beside it becomes "Ã©".
    if (set == charset::utf8 && is_utf8(bytes))
        return std::string(bytes);
    std::string out;
    for (char ch : bytes) {
        auto byte = static_cast<unsigned char>(ch);
        char32_t cp = byte;
        // Byte 0x92 takes entry 0x12, U+2019. A zero entry leaves the byte's own value, as for
        // 0x81.
        if (set != charset::latin1 && byte >= 0x80 && byte < 0xA0 && windows1252_high[byte - 0x80])
            cp = windows1252_high[byte - 0x80];
        append_utf8(out, cp);
    }
    return out;
}

std::u32string decode_utf8(std::string_view text)
{
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0xFFFD;
        std::size_t length = sequence_at(text, i, cp);
        // sequence_at may have changed cp before it failed, so the length decides. A bad byte
        // gives one U+FFFD and reading goes on at the next byte.
        out += length ? cp : char32_t{0xFFFD};
        i += length ? length : 1;
    }
    return out;
}

std::string code_page_to_utf8(std::string_view bytes)
{
    std::string out;
    for (char ch : bytes) {
        if (ch == '\0')
            break;
        append_utf8(out, cp437_to_unicode(static_cast<unsigned char>(ch)));
    }
    return out;
}

std::string utf8_to_code_page(std::string_view text, std::vector<std::string>& folds)
{
    std::string out;
    for (char32_t cp : composed(decode_utf8(text))) {
        if (cp >= 0x20 && cp < 0x7F) {
            out += static_cast<char>(cp);
            continue;
        }
        if (cp == '\t' || cp == 0xA0) {
            out += ' ';
            continue;
        }
        // Code page bytes below 0x20 and 0x7F are screen glyphs but control bytes in a file, and
        // 0xFF is the code page's no-break space: none of them is stored.
        int byte = cp >= 0x80 ? cp437_from_unicode(cp) : -1;
        if (byte >= 0x80 && byte < 0xFF) {
            out += static_cast<char>(byte);
            continue;
        }
        std::string plain = fold_to_ascii(cp);
        std::string from;
        if (cp >= 0x20 && cp != 0x7F && !(cp >= 0x80 && cp < 0xA0))
            append_utf8(from, cp);
        else
            from = "U+" + hex_of(cp);
        std::string note = "\"" + from + "\" -> \"" + plain + "\"";
        // folds is not cleared here, so a caller may pass one list for many texts and still get
        // each note once.
        if (std::find(folds.begin(), folds.end(), note) == folds.end())
            folds.push_back(note);
        out += plain;
    }
    return out;
}

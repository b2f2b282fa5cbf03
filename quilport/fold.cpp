/*
 * Spells one code point in printable ASCII through an ICU transliterator that is built on the
 * first call and shared by later ones.
 */
#include "quilport/fold.h"

#include <memory>

#include <unicode/translit.h>
#include <unicode/unistr.h>

namespace {
// Made once: building a transliterator compiles its rules.
icu::Transliterator* to_ascii()
{
    static std::unique_ptr<icu::Transliterator> transliterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> made(
            icu::Transliterator::createInstance("Any-Latin; Latin-ASCII", UTRANS_FORWARD, status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    // The static keeps ownership, so callers must not delete the pointer. A failed build is kept
    // as null and not tried again.
    return transliterator.get();
}
}  // namespace

std::string fold_to_ascii(char32_t cp)
{
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0))
        return "";
    icu::Transliterator* transliterator = to_ascii();
    if (!transliterator)
        return "?";
    icu::UnicodeString text(static_cast<UChar32>(cp));
    transliterator->transliterate(text);
    std::string folded;
    text.toUTF8String(folded);
    // Where char is signed, UTF-8 bytes from 0x80 up are negative, so the test against 0x20
    // catches them.
    for (char ch : folded)
        if (ch < 0x20 || ch > 0x7E)
            return "?";  // a character with no Latin letters for it
    return folded.empty() ? "?" : folded;
}

#include "quilport/fold.h"

#include <memory>

#include <unicode/normalizer2.h>
#include <unicode/translit.h>
#include <unicode/uchar.h>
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
    return transliterator.get();
}
}  // namespace

std::string fold_to_ascii(char32_t cp)
{
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0))
        return "";
    // An accent left over after composition has no letter of its own to become.
    const int8_t type = u_charType(static_cast<UChar32>(cp));
    if (type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK || type == U_COMBINING_SPACING_MARK)
        return "";
    icu::Transliterator* transliterator = to_ascii();
    if (!transliterator)
        return "?";
    icu::UnicodeString text(static_cast<UChar32>(cp));
    transliterator->transliterate(text);
    std::string folded;
    text.toUTF8String(folded);
    for (char ch : folded)
        if (ch < 0x20 || ch > 0x7E)
            return "?";  // a character with no Latin letters for it
    return folded.empty() ? "?" : folded;
}

std::u32string composed(const std::u32string& text)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status))
        return text;
    icu::UnicodeString units;
    for (char32_t cp : text)
        units.append(static_cast<UChar32>(cp));
    if (nfc->isNormalized(units, status) || U_FAILURE(status))
        return text;
    icu::UnicodeString normal = nfc->normalize(units, status);
    if (U_FAILURE(status))
        return text;
    std::u32string out;
    for (int32_t i = 0; i < normal.length(); i = normal.moveIndex32(i, 1))
        out += static_cast<char32_t>(normal.char32At(i));
    return out;
}

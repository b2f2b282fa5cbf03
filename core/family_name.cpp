/*
 * Accepts a name by its length first, then byte by byte against ASCII letters, digits and a fixed
 * punctuation list.
 */
#include "core/family_name.h"

#include <cstring>

namespace {
constexpr std::size_t longest_name = 8;
constexpr char punctuation[] = "_-$~!#%&'()@^{}";
}  // namespace

bool family_name_char(int ch)
{
    if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9'))
        return true;
    // strchr also finds the list's closing NUL, so 0 is ruled out first.
    return ch > 0 && ch < 128 && std::strchr(punctuation, ch) != nullptr;
}

bool valid_family_name(std::string_view name)
{
    if (name.empty() || name.size() > longest_name)
        return false;
    for (char ch : name)
        if (!family_name_char(static_cast<unsigned char>(ch)))
            return false;
    return true;
}

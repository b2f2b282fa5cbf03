/*
 * Trims, joins and changes the case of texts. Trailing blanks count as padding, so find_end() and
 * trimmed_end() put a text's end after its last non-blank character.
 */
#include "core/text.h"

#include <cctype>
#include <cstring>

int find_end(const char* str)
{
    int end = 0;
    for (int i = 0; str[i] != '\0'; ++i)
        if (str[i] != ' ')
            end = i + 1;
    return end;
}

// Blanks at the end of `str` go, but leading ones of `add` stay: "ab  " and " cd" give "ab cd".
// The two must not overlap.
void str_add(char* str, const char* add)
{
    int keep = find_end(str);
    int length = find_end(add);
    std::memcpy(str + keep, add, static_cast<std::size_t>(length));
    str[keep + length] = '\0';
}

std::string upper(std::string_view text)
{
    std::string out(text);
    for (char& ch : out)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return out;
}

std::string lower(std::string_view text)
{
    std::string out(text);
    for (char& ch : out)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return out;
}

std::string trimmed(std::string_view text)
{
    std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return "";
    std::size_t last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

std::string trimmed_end(std::string_view text)
{
    std::size_t last = text.find_last_not_of(' ');
    return last == std::string_view::npos ? "" : std::string(text.substr(0, last + 1));
}

std::string field_text(const char* field, std::size_t chars)
{
    // strnlen() stops at `chars`, so a full field without a NUL is not read past its end.
    return trimmed_end(std::string_view(field, strnlen(field, chars)));
}

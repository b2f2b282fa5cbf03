/*
 * Builds the pieces of a vCard or iCalendar line: escape_text brings a value onto one line,
 * put_content_line folds the finished line, stable_uid derives an identifier. A value must be
 * escaped before its line is folded, since escaping changes the length.
 */
#include "quilport/content_lines.h"

#include <cstdint>
#include <cstdio>

namespace {
constexpr std::size_t fold_at = 75;

uint64_t fnv1a(std::string_view bytes, uint64_t hash)
{
    for (char ch : bytes) {
        hash ^= static_cast<unsigned char>(ch);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

bool continues_character(char ch) { return (static_cast<unsigned char>(ch) & 0xC0) == 0x80; }
}  // namespace

void put_content_line(std::string& out, std::string_view line)
{
    std::size_t room = fold_at;
    while (line.size() > room) {
        std::size_t cut = room;
        // line[cut] would be the first octet of the next piece, so the cut moves back until that
        // octet starts a character.
        while (cut > 0 && continues_character(line[cut]))
            --cut;
        out.append(line.substr(0, cut));
        out += "\r\n ";
        line.remove_prefix(cut);
        // The blank that opens a continuation counts towards the 75, so 200 ASCII octets go out as
        // 75, 74 and 51.
        room = fold_at - 1;
    }
    out.append(line);
    out += "\r\n";
}

std::string escape_text(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char ch = text[i];
        if (ch == '\\' || ch == ',' || ch == ';') {
            out += '\\';
            out += ch;
        } else if (ch == '\r' || ch == '\n') {
            if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            out += "\\n";
        } else {
            out += ch;
        }
    }
    return out;
}

std::string stable_uid(std::string_view key)
{
    uint64_t high = fnv1a(key, 0xcbf29ce484222325ULL);
    // This must run before the version bits overwrite part of high, which seeds it; changing
    // either constant would change the identifiers of all keys.
    uint64_t low = fnv1a(key, 0x84222325cbf29ce4ULL ^ high);
    // Version 8 (an identifier of the maker's own kind) and the RFC variant, as UUIDs carry them.
    high = (high & ~0xF000ULL) | 0x8000ULL;
    low = (low & ~(3ULL << 62)) | (2ULL << 62);
    char text[37];
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%012llx",
                  static_cast<unsigned>(high >> 32), static_cast<unsigned>((high >> 16) & 0xFFFF),
                  static_cast<unsigned>(high & 0xFFFF), static_cast<unsigned>(low >> 48),
                  static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFULL));
    return text;
}

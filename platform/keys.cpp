/*
 * Decodes terminal input into key events with a small hand-written parser. next() waits for a
 * first byte and picks a branch by its value: ESC leads to the escape sequence readers, a byte
 * from 0x80 up to the UTF-8 reader, and the rest are characters as they stand. The branches take
 * their further bytes through read(), with short waits, so a sequence that breaks off cannot block
 * the program. The table functions give 0 for an unknown key, which scan_or_nothing() turns into
 * no key.
 */
#include "platform/keys.h"

#include <cctype>
#include <string>

#include "platform/cp437.h"

namespace {
constexpr int sequence_wait_ms = 50;  // between the bytes of one sequence

key_event plain(int code) { return {static_cast<unsigned char>(code), 0}; }
key_event extended(int scan_code) { return {0, static_cast<unsigned char>(scan_code)}; }

// xterm's modifier parameter: 2 Shift, 3 Alt, 5 Ctrl (others are treated as unmodified).
enum class modifier { none, shift, alt, ctrl };

modifier modifier_of(int param)
{
    switch (param) {
    case 2: return modifier::shift;
    case 3: return modifier::alt;
    case 5: return modifier::ctrl;
    default: return modifier::none;
    }
}

// Function key n (1..12) with a modifier, as the BIOS numbered them.
int function_key_scan(int n, modifier mod)
{
    // Rows are in the order of the modifier enum, so the two must change together. The second
    // column starts at F11, whose codes do not follow on from F10: Shift-F12 is 135 + 12 - 11 =
    // 136.
    static constexpr int base[4][2] = {{59, 133}, {84, 135}, {104, 139}, {94, 137}};
    const int* row = base[static_cast<int>(mod)];
    return n <= 10 ? row[0] + n - 1 : row[1] + n - 11;
}

// Cursor keys by their final letter, plain / Ctrl / Alt.
int cursor_key_scan(char final, modifier mod)
{
    struct cursor_key {
        char final;
        int plain, ctrl, alt;
    };
    static constexpr cursor_key keys[] = {
        {'A', 72, 141, 152}, {'B', 80, 145, 160}, {'C', 77, 116, 157},
        {'D', 75, 115, 155}, {'H', 71, 119, 151}, {'F', 79, 117, 159},
    };
    // Shift has no codes of its own here and gives the plain key.
    for (const cursor_key& key : keys)
        if (key.final == final)
            return mod == modifier::ctrl ? key.ctrl : mod == modifier::alt ? key.alt : key.plain;
    return 0;
}

// "ESC [ n ~" keys, plain / Ctrl.
int tilde_key_scan(int n, modifier mod)
{
    struct tilde_key {
        int n, plain, ctrl;
    };
    static constexpr tilde_key keys[] = {
        {1, 71, 119}, {7, 71, 119}, {4, 79, 117}, {8, 79, 117},
        {2, 82, 146}, {3, 83, 147}, {5, 73, 132}, {6, 81, 118},
    };
    for (const tilde_key& key : keys)
        if (key.n == n)
            return mod == modifier::ctrl ? key.ctrl : key.plain;
    // The place in this list gives the key's number, because the terminal's numbers skip 16 and
    // 22: 17 stands at index 5, so it is F6.
    static constexpr int function_numbers[] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24};
    for (int f = 0; f < 12; ++f)
        if (function_numbers[f] == n)
            return function_key_scan(f + 1, mod);
    return 0;
}

std::optional<key_event> scan_or_nothing(int scan_code)
{
    if (scan_code == 0)
        return std::nullopt;
    return extended(scan_code);
}
}  // namespace

unsigned char alt_scan_code(int ch)
{
    static constexpr const char* rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static constexpr int first_scan[] = {16, 30, 44};
    // Letters count in either case. 'E' becomes 'e', at index 2 of the first row, and gives 16 + 2
    // = 18.
    ch = std::tolower(ch);
    for (int r = 0; r < 3; ++r)
        for (int i = 0; rows[r][i] != '\0'; ++i)
            if (rows[r][i] == ch)
                return static_cast<unsigned char>(first_scan[r] + i);
    if (ch >= '1' && ch <= '9')
        return static_cast<unsigned char>(scan::alt_1 + (ch - '1'));
    if (ch == '0')
        return scan::alt_0;
    if (ch == '-')
        return 130;
    if (ch == '=')
        return 131;
    return 0;
}

int key_decoder::read(int wait_ms)
{
    // A held byte comes back at once, whatever the wait, and only once.
    if (held_ >= 0) {
        int byte = held_;
        held_ = -1;
        return byte;
    }
    return in_.next(wait_ms);
}

std::optional<key_event> key_decoder::next()
{
    int byte = read(-1);
    switch (byte) {
    case -1: return std::nullopt;
    case 0x1B: return after_escape();
    case 0x7F:
    case 0x08: return plain(8);
    case 0x00: return extended(3);  // Ctrl-@
    default: break;
    }
    if (byte >= 0x80)
        return utf8(byte);
    return plain(byte);
}

std::optional<key_event> key_decoder::after_escape()
{
    int byte = read(escape_wait_ms);
    if (byte < 0)
        return plain(27);
    if (byte == 0x1B) {  // Esc pressed twice in a row: the second starts the next key
        // ESC ESC [ A thus gives the Esc key, then cursor up on the next call.
        held_ = byte;
        return plain(27);
    }
    if (byte == '[')
        return control_sequence();
    if (byte == 'O')
        return single_shift();
    // Alt with a character arrives as ESC and that character.
    return scan_or_nothing(alt_scan_code(byte));
}

// ESC [ params final. The Linux console sends its F1..F5 as ESC [ [ A .. E.
std::optional<key_event> key_decoder::control_sequence()
{
    std::string params;
    int byte = read(sequence_wait_ms);
    if (byte == '[') {
        byte = read(sequence_wait_ms);
        if (byte >= 'A' && byte <= 'E')
            return extended(function_key_scan(byte - 'A' + 1, modifier::none));
        return std::nullopt;
    }
    while (byte >= 0x20 && byte <= 0x3F) {  // parameter and intermediate bytes
        params += static_cast<char>(byte);
        byte = read(sequence_wait_ms);
    }
    if (byte < 0x40 || byte > 0x7E)
        return std::nullopt;  // cut short: dropped

    // A parameter left out stays 0. "1;5" with the final letter C gives first 1 and second 5, so
    // Ctrl-Right, 116; "5" with ~ gives 5 and no modifier, so Page Up, 73.
    int first = 0, second = 0;
    std::size_t semicolon = params.find(';');
    try {
        // std::stoi throws on an empty string, so an empty parameter is passed over here and
        // below.
        if (!params.empty() && semicolon != 0)
            first = std::stoi(params.substr(0, semicolon));
        if (semicolon != std::string::npos && semicolon + 1 < params.size())
            second = std::stoi(params.substr(semicolon + 1));
    } catch (const std::exception&) {
        // Parameters that do not start with a number, such as "?1", or are too large for an int
        // end here; the sequence has been read to its final byte by now.
        return std::nullopt;
    }
    modifier mod = modifier_of(second);
    char final = static_cast<char>(byte);
    if (final == '~')
        return scan_or_nothing(tilde_key_scan(first, mod));
    if (final == 'Z')
        return extended(scan::shift_tab);
    // With a modifier F1 to F4 arrive in this form: "1;2" and P is Shift-F1, 84.
    if (final >= 'P' && final <= 'S')
        return extended(function_key_scan(final - 'P' + 1, mod));
    return scan_or_nothing(cursor_key_scan(final, mod));
}

// ESC O final: keypad and F1..F4 in application mode.
std::optional<key_event> key_decoder::single_shift()
{
    int byte = read(sequence_wait_ms);
    if (byte >= 'P' && byte <= 'S')
        return extended(function_key_scan(byte - 'P' + 1, modifier::none));
    if (byte == 'M')
        return plain(13);  // keypad Enter
    if (byte < 0)
        return scan_or_nothing(alt_scan_code('o'));  // ESC O was Alt-O after all
    return scan_or_nothing(cursor_key_scan(static_cast<char>(byte), modifier::none));
}

// A character beyond ASCII arrives as UTF-8; it is a key when code page 437 has it.
std::optional<key_event> key_decoder::utf8(int first)
{
    // The first byte tells how many follow; 0x80 to 0xBF cannot start a character.
    int extra = first >= 0xF0 ? 3 : first >= 0xE0 ? 2 : first >= 0xC0 ? 1 : -1;
    if (extra < 0)
        return std::nullopt;
    // The mask keeps the first byte's payload bits. For C3 A9 it is 0x1F, leaving 3, and the loop
    // makes 3 * 64 + 0x29 = 233, e acute.
    char32_t code_point = static_cast<char32_t>(first & (0x3F >> extra));
    for (int i = 0; i < extra; ++i) {
        int byte = read(sequence_wait_ms);
        // The -1 of a timeout fails this test too.
        if (byte < 0x80 || byte > 0xBF)
            return std::nullopt;
        code_point = (code_point << 6) | static_cast<char32_t>(byte & 0x3F);
    }
    int ch = cp437_from_unicode(code_point);
    if (ch < 0x80)
        return std::nullopt;
    return plain(ch);
}

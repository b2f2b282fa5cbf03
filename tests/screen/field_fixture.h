// Fields on the headless screen: key scripts written as text, field buffers with guard bytes
// behind them, the cursor read back as a field index, and the key cases that the manager's
// editor and setup's editor must handle alike.
#pragma once

#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/video.h"

// Types `script` into the backend: characters as they stand, named keys in braces:
// {Enter} {Esc} {Tab} {BS} {Left} {Right} {Up} {Down} {Home} {End} {Ins} {Del} {CtrlLeft}
// {CtrlRight} {CtrlEnd} {F1} {F2} {AltO} {AltF} {Alt0} .. {Alt9}.
inline void type_keys(headless_backend& keys, std::string_view script)
{
    struct named {
        std::string_view name;
        int code, scan;
    };
    static const named names[] = {
        {"Enter", 13, 0},
        {"Esc", 27, 0},
        {"Tab", 9, 0},
        {"BS", 8, 0},
        {"Left", 0, scan::left},
        {"Right", 0, scan::right},
        {"Up", 0, scan::up},
        {"Down", 0, scan::down},
        {"Home", 0, scan::home},
        {"End", 0, scan::end},
        {"Ins", 0, scan::insert},
        {"Del", 0, scan::del},
        {"CtrlLeft", 0, scan::ctrl_left},
        {"CtrlRight", 0, scan::ctrl_right},
        {"CtrlEnd", 0, scan::ctrl_end},
        {"F1", 0, scan::f1},
        {"F2", 0, scan::f2},
        {"AltO", 0, scan::alt_o},
        {"AltF", 0, scan::alt_f},
        {"Alt0", 0, scan::alt_0},
    };
    for (std::size_t k = 0; k < script.size(); ++k) {
        if (script[k] != '{') {
            keys.key(static_cast<unsigned char>(script[k]));
            continue;
        }
        std::size_t close = script.find('}', k);
        std::string_view name = script.substr(k + 1, close - k - 1);
        k = close;
        if (name.size() == 4 && name.substr(0, 3) == "Alt" && name[3] >= '1' && name[3] <= '9') {
            keys.ext(scan::alt_1 + name[3] - '1');
            continue;
        }
        bool found = false;
        for (const named& key : names)
            if (key.name == name) {
                key.code == 0 ? keys.ext(key.scan) : keys.key(key.code);
                found = true;
            }
        if (!found)
            throw std::invalid_argument("no key named " + std::string(name));
    }
}

// "{Right}" n times: the cursor from index 0 to index n.
inline std::string rights(int n)
{
    std::string keys;
    for (int k = 0; k < n; ++k)
        keys += "{Right}";
    return keys;
}

// A field text of `max` characters, blank-padded, its NUL at `max` and guard bytes behind it,
// so that an edit that writes past the field shows up.
struct field_buffer {
    char text[200];
    int max;

    field_buffer(std::string_view value, int length) : max(length)
    {
        std::memset(text, '#', sizeof text);
        std::memset(text, ' ', static_cast<std::size_t>(max));
        std::memcpy(text, value.data(), value.size());
        text[max] = '\0';
    }
    std::string value() const { return std::string(text, static_cast<std::size_t>(max)); }
    bool intact() const { return text[max] == '\0' && std::string(text + max + 1, 4) == "####"; }
};

// `value` padded with blanks to `length`.
inline std::string padded(std::string value, int length)
{
    value.resize(static_cast<std::size_t>(length), ' ');
    return value;
}

// The cursor as an index of a field whose first cell is (left, top) in the current text window,
// `line` cells a row: `max` when it is parked on the window's first cell.
inline int cursor_index(int left, int top, int line, int max)
{
    if (wherex() == 1 && wherey() == 1 && !(left == 1 && top == 1))
        return max;
    return (wherey() - top) * line + wherex() - left;
}

// After an edit that left the editor waiting on a single-row field at (left, top): the buffer
// and the cells both hold `text`, the guard bytes behind the buffer are whole, and the cursor
// stands at index `cursor_at`.
inline void expect_field(const field_buffer& field, int left, int top, const std::string& text,
                         int cursor_at)
{
    EXPECT_EQ(field.value(), padded(text, field.max));
    EXPECT_TRUE(field.intact());
    EXPECT_EQ(cursor_index(left, top, field.max, field.max), cursor_at);
    EXPECT_EQ(screen_text(left, top, field.max), padded(text, field.max));
}

// Draws `text` at window position (left, top) in `attr`, as a caller shows a value at rest.
inline void show_at(int left, int top, std::string_view text, int attr)
{
    gotoxy(left, top);
    set_attr(attr);
    cputs(std::string(text).c_str());
    gotoxy(left, top);
}

// Runs an editor until it returns or the script runs out; `result` keeps its value when the
// editor was still waiting for a key. As with a screen's play(), every key of the script must
// have been read, so an editor that returns early fails.
inline void run_editor(const headless_backend& keys, const std::function<int()>& editor,
                       int& result)
{
    try {
        result = editor();
    } catch (const script_exhausted&) {
    }
    EXPECT_FALSE(keys.keys_left()) << "the editor returned before the script was used up";
}

// Keys that every version of the field editor handles alike: insert mode, and no letter typed
// at position 0, where only the manager's editor changes the case.
struct shared_key_case {
    const char* name;
    const char* start;  // the text before editing
    int max;
    const char* keys;
    const char* text;  // the text after the keys
    int cursor;        // the cursor index after the keys
};

inline const std::vector<shared_key_case>& shared_key_cases()
{
    static const std::vector<shared_key_case> cases = {
        {"insert pushes the rest right", "acd", 10, "{Right}b", "abcd", 2},
        {"insert into a full field drops the last character", "abcde", 5, "{Right}x", "axbcd", 2},
        {"typing past the end does nothing", "", 3, "123456", "123", 3},
        {"typing the last position parks the cursor", "", 4, "1234", "1234", 4},
        {"left from the park position comes back to the last cell", "", 4, "1234{Left}", "1234", 3},
        {"right at the last cell stays", "abcde", 5, "{Right}{Right}{Right}{Right}{Right}", "abcde",
         4},
        {"right at the park position stays", "", 3, "123{Right}", "123", 3},
        {"right over blanks stops short of the end", "ab", 6,
         "{Right}{Right}{Right}{Right}"
         "{Right}{Right}{Right}",
         "ab", 5},
        {"left at the start stays", "abc", 5, "{Left}", "abc", 0},
        {"home from inside", "abc", 5, "{Right}{Right}{Home}", "abc", 0},
        {"backspace at the start does nothing", "abc", 5, "{BS}", "abc", 0},
        {"backspace removes the character before the cursor", "abcde", 8,
         "{Right}{Right}{Right}{BS}", "abde", 2},
        {"backspace in a full field pulls a blank in at the end", "abcde", 5, "{Right}{Right}{BS}",
         "acde ", 1},
        {"backspace at the park position removes the last character", "", 3, "123{BS}", "12", 2},
        {"delete pulls the rest left", "abcde", 8, "{Right}{Del}", "acde", 1},
        {"delete at the last cell blanks it", "abcde", 5, "{Right}{Right}{Right}{Right}{Del}",
         "abcd ", 4},
        // Nothing is under a parked cursor, but the rule still pulls a blank in at the end.
        {"delete at the park position blanks the last character", "", 3, "123{Del}", "12 ", 3},
        // Codes 128 to 254 depend on the editor: the manager's takes them, setup's does not.
        {"control characters, DEL and the no-break space are ignored", "ab", 5,
         "{Right}\x01\x7f\xff{Tab}c", "acb", 2},
    };
    return cases;
}

/*
 * Plays scripted terminal bytes into a key_decoder and compares the keys that come out, in order,
 * with a table of expected ones. The script stands in for the terminal as the decoder's
 * byte_source, so a pause is a marker in the text and no real time passes. Each row gets a new
 * source and a new decoder, so nothing half read carries over to the next.
 */
#include "platform/keys.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {
// Bytes as a terminal sends them; '|' in a script is a pause longer than any sequence wait.
class scripted_bytes : public byte_source {
public:
    explicit scripted_bytes(std::string script) : script_(std::move(script)) {}
    int next(int) override
    {
        // The end of the script reads as -1, just like a pause; only at_end() tells the two apart.
        if (pos_ >= script_.size())
            return -1;
        char ch = script_[pos_++];
        // Without the cast, a byte such as 0xc3 would come out as -61 where char is signed,
        // instead of 195.
        return ch == '|' ? -1 : static_cast<unsigned char>(ch);
    }

    bool at_end() const { return pos_ >= script_.size(); }

private:
    std::string script_;
    std::size_t pos_ = 0;
};

// Decodes the whole script; each key as "c<code>" or "x<scan>".
std::vector<std::string> decode_all(const std::string& bytes)
{
    scripted_bytes in(bytes);
    key_decoder decoder(in);
    std::vector<std::string> keys;
    // Runs until the script is used up, not until the first empty result, since a call may yield
    // no key while later bytes still hold one. Each call must take at least one byte, or this
    // never ends.
    while (!in.at_end())
        if (std::optional<key_event> key = decoder.next())
            keys.push_back(key->code == 0 ? "x" + std::to_string(key->scan)
                                          : "c" + std::to_string(key->code));
    return keys;
}

struct key_case {
    const char* name;
    std::string bytes;
    std::vector<std::string> keys;
};
}  // namespace

TEST(key_decoder, terminal_sequences_become_old_key_codes)
{
    // Some literals are split after \x1b because a hex escape takes every hex digit that follows:
    // "\x1bc" would be one escape, not Esc and c.
    const key_case cases[] = {
        {"F1 xterm", "\x1bOP", {"x59"}},
        {"F4", "\x1bOS", {"x62"}},
        {"F5", "\x1b[15~", {"x63"}},
        {"F8", "\x1b[19~", {"x66"}},
        {"F10", "\x1b[21~", {"x68"}},
        {"F11", "\x1b[23~", {"x133"}},
        {"F12", "\x1b[24~", {"x134"}},
        {"F1 linux console", "\x1b[[A", {"x59"}},
        {"arrows", "\x1b[A\x1b[B\x1b[D\x1b[C", {"x72", "x80", "x75", "x77"}},
        {"arrows in application mode", "\x1bOA\x1bOD", {"x72", "x75"}},
        {"Home End tmux", "\x1b[1~\x1b[4~", {"x71", "x79"}},
        {"Home End xterm", "\x1b[H\x1b[F\x1bOH\x1bOF", {"x71", "x79", "x71", "x79"}},
        {"PgUp PgDn Ins Del", "\x1b[5~\x1b[6~\x1b[2~\x1b[3~", {"x73", "x81", "x82", "x83"}},
        {"Ctrl-Left Ctrl-Right Ctrl-End", "\x1b[1;5D\x1b[1;5C\x1b[1;5F", {"x115", "x116", "x117"}},
        {"Alt-L Alt-C Alt-E Alt-P Alt-V Alt-O",
         "\x1bl\x1b"
         "c\x1b"
         "e\x1bp\x1bv\x1bo",
         {"x38", "x46", "x18", "x25", "x47", "x24"}},
        {"Alt with Shift is the same key", "\x1bL", {"x38"}},
        {"Alt-0 Alt-1 Alt-9",
         "\x1b"
         "0\x1b"
         "1\x1b"
         "9",
         {"x129", "x120", "x128"}},
        {"Esc alone", "\x1b|", {"c27"}},
        {"Esc twice", "\x1b\x1b|", {"c27", "c27"}},
        {"Enter Tab Backspace", "\r\t\x7f\x08", {"c13", "c9", "c8", "c8"}},
        {"letters", "aZ5 ", {"c97", "c90", "c53", "c32"}},
        {"unknown sequence is dropped whole", "\x1b[99;9~a", {"c97"}},
        {"unknown final is dropped whole", "\x1b[1;5Xq", {"c113"}},
        {"a sequence cut short is dropped", "\x1b[1;|b", {"c98"}},
        {"e acute is CP437 130", "\xc3\xa9", {"c130"}},
        {"a character CP437 lacks is dropped",
         "\xe2\x82\xac"
         "b",
         {"c98"}},
        {"Shift-Tab", "\x1b[Z", {"x15"}},
    };
    for (const key_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decode_all(c.bytes), c.keys);
    }
}

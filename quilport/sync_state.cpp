/*
 * Turns a sync state into lines of text and back, and keeps that text in a file. Writing builds
 * the whole text in memory and hands it over in one replacement; reading loads the file whole,
 * then cuts each line into words and decodes them. The first fault stops the parse. Its reason
 * travels up as a string, empty for no fault, and gains the line number and then the file name on
 * the way.
 */
#include "quilport/sync_state.h"

#include <cerrno>
#include <cstring>

#include "core/record_file.h"
#include "platform/files.h"

namespace {
constexpr std::string_view magic = "QUILLMAR SYNC 1";
constexpr char hex_digits[] = "0123456789abcdef";

// The result is never empty and holds no blank or line break, so the reader can split lines at
// single blanks. A lone "-" would read back as the empty text, so it is written "%2d"; "a b"
// becomes "a%20b".
std::string escaped(std::string_view text)
{
    if (text.empty() || text == "-")
        return text.empty() ? "-" : "%2d";
    std::string out;
    for (unsigned char ch : text) {
        if (ch < 0x21 || ch > 0x7e || ch == '%') {
            out += '%';
            out += hex_digits[ch >> 4];
            out += hex_digits[ch & 0xF];
        } else {
            out += static_cast<char>(ch);
        }
    }
    return out;
}

int hex_value(char ch)
{
    // strchr also finds the terminating NUL, which would count as digit 16, hence the test of ch.
    // Capitals are no digits here, as the writer makes small ones only.
    const char* at = std::strchr(hex_digits, ch);
    return ch != '\0' && at ? static_cast<int>(at - hex_digits) : -1;
}

bool unescaped(std::string_view text, std::string& out)
{
    out.clear();
    if (text == "-")
        return true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must lie within the text: in "%4" index 2 is past the end, so high is -1 and
        // the word is refused.
        int high = i + 2 < text.size() ? hex_value(text[i + 1]) : -1;
        int low = high >= 0 ? hex_value(text[i + 2]) : -1;
        if (low < 0)
            return false;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    // An empty word comes from two blanks in a row or one at a line's end; the writer never makes
    // one, since it puts "-" for empty.
    return !out.empty();
}

// The digits are the record as it lies in memory, so a change to the record's layout changes what
// the file holds and how older files read.
template <typename Record>
std::string record_hex(const Record& rec)
{
    std::string out;
    for (unsigned char ch : std::string_view(reinterpret_cast<const char*>(&rec), sizeof rec)) {
        out += hex_digits[ch >> 4];
        out += hex_digits[ch & 0xF];
    }
    return out;
}

template <typename Record>
bool record_of_hex(std::string_view text, Record& rec)
{
    if (text.size() != 2 * sizeof rec)
        return false;
    auto* bytes = reinterpret_cast<unsigned char*>(&rec);
    for (std::size_t i = 0; i < sizeof rec; ++i) {
        int high = hex_value(text[2 * i]), low = hex_value(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes[i] = static_cast<unsigned char>(high * 16 + low);
    }
    // The bytes may have been altered in the file, so the strings are terminated again before
    // other code reads them as text.
    terminate_strings(rec);
    return true;
}

template <typename Record>
void put_items(std::string& out, const char* kind, const std::vector<synced_item<Record>>& items)
{
    for (const auto& item : items)
        out += std::string(kind) + ' ' + escaped(item.href) + ' ' + escaped(item.etag) + ' ' +
               escaped(item.uid) + ' ' + record_hex(item.rec) + '\n';
}

// An empty line gives one empty word, so read_line can look at words[0] without a test. The words
// are views into the line's text and live no longer than it does.
std::vector<std::string_view> words_of(std::string_view line)
{
    std::vector<std::string_view> words;
    std::size_t start = 0;
    while (start <= line.size()) {
        std::size_t end = line.find(' ', start);
        if (end == std::string_view::npos)
            end = line.size();
        words.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

// One "contact" or "event" line's words after the first; "" when they make an item, else why not.
template <typename Record>
std::string read_item(const std::vector<std::string_view>& words,
                      std::vector<synced_item<Record>>& items)
{
    if (words.size() != 5)
        return "an item line has " + std::to_string(words.size()) + " words, not 5";
    synced_item<Record> item;
    if (!unescaped(words[1], item.href) || !unescaped(words[2], item.etag) ||
        !unescaped(words[3], item.uid))
        return "a bad escape in an href, ETag or UID";
    if (item.href.empty() || item.uid.empty())
        return "an item without its href or UID";
    if (!record_of_hex(words[4], item.rec))
        return "a record that is not " + std::to_string(2 * sizeof(Record)) + " hex digits";
    items.push_back(std::move(item));
    return "";
}

std::string read_token(const std::vector<std::string_view>& words, std::string& token)
{
    if (words.size() != 2)
        return "a token line has " + std::to_string(words.size()) + " words, not 2";
    return unescaped(words[1], token) ? "" : "a bad escape in a sync token";
}

// What is wrong with one line after the header, "" when nothing; `ended` set at the end line.
std::string read_line(std::string_view line, sync_state& state, bool& ended)
{
    std::vector<std::string_view> words = words_of(line);
    if (words[0] == "contact")
        return read_item(words, state.contacts);
    if (words[0] == "event")
        return read_item(words, state.events);
    if (words[0] == "contacts-token")
        return read_token(words, state.contacts_token);
    if (words[0] == "events-token")
        return read_token(words, state.events_token);
    if (words[0] != "end" || words.size() != 2)
        return "an unknown line";
    ended = true;
    std::size_t items = state.contacts.size() + state.events.size();
    // Compared as text: after three items "3" matches but "03" does not.
    return words[1] == std::to_string(items) ? ""
                                             : "it ends after " + std::to_string(items) +
                                                   " items, but says " + std::string(words[1]);
}
}  // namespace

std::string sync_state_text(const sync_state& state)
{
    std::string out(magic);
    out += "\ncontacts-token " + escaped(state.contacts_token) + "\nevents-token " +
           escaped(state.events_token) + '\n';
    put_items(out, "contact", state.contacts);
    put_items(out, "event", state.events);
    return out + "end " + std::to_string(state.contacts.size() + state.events.size()) + '\n';
}

bool parse_sync_state(std::string_view text, sync_state& state, std::string& why)
{
    state = {};
    int number = 0;
    bool ended = false;
    // number counts the line last taken, so when a fault ends the loop it names the faulty line.
    while (!text.empty() && why.empty()) {
        std::size_t end = text.find('\n');
        // A file cut within its last line is caught here, even when what is left would read as a
        // good line, such as "end 1" of "end 12".
        if (end == std::string_view::npos) {
            ++number;
            why = "the last line does not end";
            break;
        }
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        ++number;
        if (ended)
            why = "lines after the end line";
        else if (number == 1)
            why = line == magic ? ""
                  : line.starts_with("QUILLMAR SYNC ")
                      ? "format version " + std::string(line.substr(14)) + ", not 1"
                      : "not a sync state file";
        else
            why = read_line(line, state, ended);
    }
    if (why.empty() && !ended)
        why = number == 0 ? "the file is empty" : "the file is cut short: no end line";
    if (why.empty())
        return true;
    why = "line " + std::to_string(number) + ": " + why;
    // Items read before the fault go, so no caller merges against half a state.
    state = {};
    return false;
}

bool read_sync_state(const std::string& dos_name, sync_state& state, std::string& why)
{
    state = {};
    dos_file file(dos_name, "rb");
    if (!file.is_open()) {
        if (file.error() == ENOENT)
            return true;
        why = dos_name + ": cannot be read: " + std::strerror(file.error());
        return false;
    }
    std::string text(static_cast<std::size_t>(file.length()), '\0');
    // A short read fails here rather than reach the parser as text padded with NULs.
    if (dos_is_dir(dos_name) || file.read(text.data(), text.size()) != text.size()) {
        why = dos_name + ": cannot be read whole";
        return false;
    }
    if (parse_sync_state(text, state, why))
        return true;
    why = dos_name + ": damaged sync state, " + why;
    return false;
}

bool write_sync_state(const std::string& dos_name, const sync_state& state)
{
    const std::string text = sync_state_text(state);
    return replace_private_file(dos_name, text.data(), text.size());
}

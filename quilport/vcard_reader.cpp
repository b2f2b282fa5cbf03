/*
 * Turns vCard text into contacts in two passes. The first joins folded lines, parses each into a
 * property and gathers the properties between BEGIN:VCARD and END:VCARD into cards; the second
 * maps each card's properties to contact fields. Values stay raw until the second pass, which
 * undoes transfer encoding, charset and escapes in that order. Line numbers travel with the
 * properties so that messages can point into the file. A structural error ends the first pass at
 * once, so no contact is built from a file that fails.
 */
#include "quilport/vcard_reader.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "quilport/text_codec.h"

namespace {
struct parameter {
    std::string name;  // upper case
    // Trimmed and without quotes, but in the file's own case, so comparisons go through upper().
    std::vector<std::string> values;
};

struct property {
    std::string group;  // upper case, "" when there is none
    std::string name;   // upper case
    std::vector<parameter> params;
    // Still encoded, escaped and in the card's charset; decoded() and components() undo that when
    // a field needs it.
    std::string raw;  // the value as the file has it
    int line = 0;
};

struct logical_line {
    std::string text;
    // The number of the first physical line, even when later lines were joined to it.
    int line;
};

struct card {
    int line = 0;
    int number = 0;
    std::vector<property> properties;
};

std::string upper(std::string_view text)
{
    std::string out(text);
    for (char& ch : out)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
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

// Values keep their leading blanks: they are part of the text.
std::string trimmed_right(std::string_view text)
{
    std::size_t last = text.find_last_not_of(" \t");
    return last == std::string_view::npos ? "" : std::string(text.substr(0, last + 1));
}

// Whether the part of a line before its value names the quoted-printable encoding, whose soft
// line breaks (an "=" at the end) continue the value on the next line without a blank.
bool quoted_printable(const std::string& line)
{
    // Without a colon, find gives npos and substr takes the whole line, so a header that is itself
    // still incomplete is searched too.
    std::size_t colon = line.find(':');
    return upper(line.substr(0, colon)).find("QUOTED-PRINTABLE") != std::string::npos;
}

// Joins physical lines into logical ones. A line continues the one before it either after a soft
// break or when it starts with a blank or tab; of that blank exactly one character is dropped, so
// "NOTE:ab" followed by "  c" becomes "NOTE:ab c".
std::vector<logical_line> unfold(std::string_view text)
{
    std::vector<logical_line> lines;
    bool soft_break = false;
    int number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view physical = text.substr(start, end - start);
        start = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);  // CR LF, LF or CR
        ++number;
        // Tested before the blank rule: after a soft break the next line is taken whole, since a
        // leading blank there belongs to the value.
        if (soft_break && !lines.empty()) {
            lines.back().text += physical;
        } else if (!lines.empty() && !physical.empty() &&
                   (physical[0] == ' ' || physical[0] == '\t')) {
            lines.back().text += physical.substr(1);
        } else {
            lines.push_back({std::string(physical), number});
        }
        std::string& last = lines.back().text;
        // Checked on the joined text, whose header is still at its front, so a value can run over
        // many soft breaks. The encoding test keeps the "=" padding at the end of base64 data from
        // swallowing the next line.
        soft_break = !last.empty() && last.back() == '=' && quoted_printable(last);
        if (soft_break)
            last.pop_back();
    }
    return lines;
}

// Splits at `separator` outside double quotes.
std::vector<std::string> split_outside_quotes(std::string_view text, char separator)
{
    // Starts with one part, so even empty text gives one empty string and callers may use element
    // 0 unchecked. The quotes stay in the parts.
    std::vector<std::string> parts(1);
    bool quoted = false;
    for (char ch : text) {
        if (ch == '"')
            quoted = !quoted;
        if (ch == separator && !quoted)
            parts.emplace_back();
        else
            parts.back() += ch;
    }
    return parts;
}

std::string unquoted(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), '"'), text.end());
    return text;
}

// Splits a logical line into group, name, parameters and raw value; false when there is no colon
// outside quotes or nothing before it. Parameters are appended to `out`, so it must be a fresh
// property.
bool parse_property(const logical_line& line, property& out)
{
    bool quoted = false;
    std::size_t colon = std::string::npos;
    // A quoted parameter may hold a colon, as in ADR;LABEL="Attn: Bob":;;1 Elm St, where the value
    // starts after the second one.
    for (std::size_t i = 0; i < line.text.size() && colon == std::string::npos; ++i) {
        if (line.text[i] == '"')
            quoted = !quoted;
        else if (line.text[i] == ':' && !quoted)
            colon = i;
    }
    if (colon == std::string::npos || colon == 0)
        return false;
    std::vector<std::string> head = split_outside_quotes(line.text.substr(0, colon), ';');
    std::string name = upper(trimmed(head[0]));
    // The last dot ends the group: "item1.tel" gives group "ITEM1" and name "TEL". Only head[0] is
    // searched, so dots in parameters do no harm.
    std::size_t dot = name.rfind('.');
    out.group = dot == std::string::npos ? "" : name.substr(0, dot);
    out.name = dot == std::string::npos ? name : name.substr(dot + 1);
    out.raw = line.text.substr(colon + 1);
    out.line = line.line;
    for (std::size_t i = 1; i < head.size(); ++i) {
        std::size_t equals = head[i].find('=');
        parameter p;
        std::string values;
        if (equals == std::string::npos) {
            // Version 2.1 names a type or an encoding on its own: TEL;WORK;FAX,
            // NOTE;QUOTED-PRINTABLE.
            values = upper(trimmed(head[i]));
            bool encoding = values == "QUOTED-PRINTABLE" || values == "BASE64" ||
                            values == "8BIT" || values == "7BIT";
            p.name = encoding ? "ENCODING" : "TYPE";
        } else {
            p.name = upper(trimmed(head[i].substr(0, equals)));
            values = head[i].substr(equals + 1);
        }
        // Split twice on purpose: the first pass respects quotes, the second splits what was
        // inside them. TYPE="work,cell" thus gives the same two values as TYPE=work,cell.
        for (const std::string& value : split_outside_quotes(values, ','))
            for (const std::string& part : split_outside_quotes(unquoted(value), ','))
                p.values.push_back(trimmed(part));
        out.params.push_back(p);
    }
    return true;
}

// Gives the first parameter of that name, or null. The name must be in upper case, and the pointer
// lasts only as long as `p`.
const parameter* find_param(const property& p, const std::string& name)
{
    for (const parameter& param : p.params)
        if (param.name == name)
            return &param;
    return nullptr;
}

// Looks through all TYPE parameters, because TEL;WORK;FAX is parsed into two of them with one
// value each. `type` must be in upper case.
bool has_type(const property& p, const std::string& type)
{
    for (const parameter& param : p.params)
        if (param.name == "TYPE")
            for (const std::string& value : param.values)
                if (upper(value) == type)
                    return true;
    return false;
}

// The value 0 to 15 of a hex digit in either case, or -1 for another character.
int hex_digit(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return ch >= 'A' && ch <= 'F' ? ch - 'A' + 10 : -1;
}

// Turns each "=XX" into one byte: "=E9" has digits 14 and 9, giving 14 * 16 + 9 = 233. An "="
// without two hex digits after it is kept as it stands.
std::string quoted_printable_bytes(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        int high = i + 2 < text.size() ? hex_digit(text[i + 1]) : -1;
        int low = i + 2 < text.size() ? hex_digit(text[i + 2]) : -1;
        if (text[i] == '=' && high >= 0 && low >= 0) {
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Also used by read_vcards, which must know about base64 data before a value is decoded.
bool is_binary(const property& p)
{
    const parameter* encoding = find_param(p, "ENCODING");
    std::string name = encoding && !encoding->values.empty() ? upper(encoding->values[0]) : "";
    return name == "B" || name == "BASE64";
}

// The value in UTF-8, its transfer encoding undone. Binary values (photos, sounds) give "".
std::string decoded(const property& p)
{
    std::string bytes = p.raw;
    if (const parameter* encoding = find_param(p, "ENCODING")) {
        std::string name = encoding->values.empty() ? "" : upper(encoding->values[0]);
        if (name == "QUOTED-PRINTABLE")
            bytes = quoted_printable_bytes(bytes);
        else if (is_binary(p))
            return "";
    }
    const parameter* set = find_param(p, "CHARSET");
    // The charset applies to the bytes that quoted-printable stood for, so this conversion has to
    // come after that decoding.
    return to_utf8(bytes,
                   set && !set->values.empty() ? charset_named(set->values[0]) : charset::utf8);
}

// The components of a structured value (N, ADR, ORG), split at the semicolons that are not
// escaped, each with its escapes undone.
std::vector<std::string> components(std::string_view value)
{
    // One part exists from the start, so the result is never empty; "a;;b" gives three parts with
    // an empty one in the middle, which keeps later components at their positions.
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < value.size(); ++i) {
        char ch = value[i];
        // A backslash at the very end has nothing to escape and is kept as text. One before a
        // character that needs no escape is kept together with that character.
        if (ch == '\\' && i + 1 < value.size()) {
            char next = value[++i];
            if (next == 'n' || next == 'N')
                parts.back() += '\n';
            else if (next == '\\' || next == ',' || next == ';' || next == ':')
                parts.back() += next;
            else
                parts.back() += std::string{'\\', next};
        } else if (ch == ';') {
            parts.emplace_back();
        } else {
            parts.back() += ch;
        }
    }
    return parts;
}

// A plain text value goes through components() for its escapes and is then put together again, so
// "a;b" and "a\;b" both come out as "a;b".
std::string text_value(const property& p)
{
    std::string value = decoded(p);
    std::string out;
    for (const std::string& part : components(value)) {
        if (!out.empty())
            out += ';';  // an unescaped semicolon in a plain text value is part of it
        out += part;
    }
    return out;
}

// Cards may leave out trailing components, so an index past the end counts as an empty one.
std::string component(const std::vector<std::string>& parts, std::size_t i)
{
    return i < parts.size() ? trimmed_right(parts[i]) : "";
}

std::string describe(const property& p)
{
    std::string types;
    for (const parameter& param : p.params)
        if (param.name == "TYPE")
            for (const std::string& value : param.values)
                types.append(types.empty() ? "" : ",").append(upper(value));
    return p.name + (types.empty() ? "" : ";TYPE=" + types) + " (line " + std::to_string(p.line) +
           ")";
}

// The direct line is the number this program marks so; a mobile comes next for it.
phone_kind kind_of(const property& p)
{
    // The order of the tests decides: a fax stays a fax even when marked direct or mobile, and a
    // number marked both HOME and WORK falls through to work.
    if (has_type(p, "FAX"))
        return phone_kind::fax;
    if (p.group == "X-QUILLMAR-DIRECT" || find_param(p, "X-QUILLMAR-DIRECT"))
        return phone_kind::direct;
    if (has_type(p, "CELL"))
        return phone_kind::mobile;
    if (has_type(p, "HOME") && !has_type(p, "WORK"))
        return phone_kind::other;
    return phone_kind::work;
}

// Reads an ADR value by position: post office box, extended address, street, city, state, zip.
address_candidate address_of(const property& p)
{
    std::vector<std::string> parts = components(decoded(p));
    address_candidate a;
    a.street = component(parts, 2);
    std::string extended = component(parts, 1);
    // The extended part follows the street: "Suite 4" and "12 Main St" become "12 Main St, Suite
    // 4". The post office box is used only when both are empty.
    if (!extended.empty())
        a.street += (a.street.empty() ? "" : ", ") + extended;
    if (a.street.empty())
        a.street = component(parts, 0);
    a.city = component(parts, 3);
    a.state = component(parts, 4);
    a.zip = component(parts, 5);
    a.work = has_type(p, "WORK");
    a.label = describe(p);
    return a;
}

// Collects names, notes, phones and addresses over the whole card first and hands them on after
// the loop, because the choice among several can't depend on the order in which the card lists
// them.
incoming_contact contact_of(const card& c)
{
    incoming_contact out;
    out.line = c.line;
    out.number = c.number;
    std::string org, fn, notes;
    std::vector<std::string> n;
    std::vector<phone_candidate> phones;
    std::vector<address_candidate> addresses;
    constexpr std::pair<const char*, field_index> dates[] = {{"X-QUILLMAR-INITIAL", f_initial},
                                                             {"X-QUILLMAR-WRITTEN", f_written},
                                                             {"X-QUILLMAR-NEXT", f_next},
                                                             {"X-QUILLMAR-LAST", f_last}};
    for (const property& p : c.properties) {
        // The first ORG or FN that is not empty wins. N is different: components() never returns
        // an empty vector, so the first N counts even if it is blank.
        if (p.name == "ORG" && org.empty()) {
            org = component(components(decoded(p)), 0);
        } else if (p.name == "FN" && fn.empty()) {
            fn = trimmed_right(text_value(p));
        } else if (p.name == "N" && n.empty()) {
            n = components(decoded(p));
        } else if (p.name == "ADR") {
            addresses.push_back(address_of(p));
        } else if (p.name == "TEL") {
            // VALUE=text says a number that starts with "tel:" is no tel: address.
            const parameter* type = find_param(p, "VALUE");
            bool as_text = type && !type->values.empty() && upper(type->values[0]) == "TEXT";
            // Leading blanks stay, as in every text value: a number typed as free text may
            // start with one.
            std::string number = trimmed_right(text_value(p));
            // The prefix is looked for in a trimmed copy, so " tel:555-0100" is recognised while a
            // plain number keeps its leading blanks.
            if (std::string uri = trimmed(number); !as_text && upper(uri.substr(0, 4)) == "TEL:") {
                number = uri.substr(4);
                // A tel: URI's parameters (";ext=12") follow the number and are none of it.
                if (std::size_t semicolon = number.find(';'); semicolon != std::string::npos) {
                    // For "tel:555-0100;ext=12" the problem quotes "ext=12" and the number becomes
                    // 555-0100. This must come before the next step, which cuts that text off
                    // `number`.
                    out.problems.push_back(describe(p) + " \"" + number.substr(semicolon + 1) +
                                           "\" not brought in: the phone field holds the "
                                           "number only");
                    number = trimmed(number.substr(0, semicolon));
                }
            }
            if (!number.empty())
                phones.push_back({number, kind_of(p), describe(p)});
        } else if (p.name == "NOTE") {
            std::string note = text_value(p);
            // Several notes are kept, one below the other; empty ones add no blank line.
            if (!note.empty())
                notes += (notes.empty() ? "" : "\n") + note;
        }
        for (const auto& [name, field] : dates)
            if (p.name == name)
                out.values[field] = trimmed(text_value(p));
    }
    // N holds last, first, middle and prefix at positions 0 to 3, so "Doe;Ann;B.;Dr." is passed on
    // as Dr., Ann, B., Doe.
    std::string from_n =
        join_name({component(n, 3), component(n, 1), component(n, 2), component(n, 0)});
    std::string person = fn.empty() ? from_n : fn;
    // A company's own card names the company again in FN; the person it is about, if any,
    // stands in N.
    if (person == org)
        person = from_n;
    take_names(org, person, out);
    out.values[f_notes] = notes;
    take_address(addresses, out);
    take_phones(phones, out);
    return out;
}

}  // namespace

incoming_file read_vcards(std::string_view file)
{
    // Must outlive `text`, which is only a view into it.
    const std::string whole = text_of_file(file);
    std::string_view text = whole;
    if (std::size_t nul = text.find('\0'); nul != std::string_view::npos)
        return unreadable_file(static_cast<int>(std::count(
                                   text.begin(), text.begin() + static_cast<long>(nul), '\n')) +
                                   1,
                               "a NUL byte: this is no text file");
    std::vector<card> cards;
    bool open = false;
    bool binary = false;  // the last property was base64, whose data some phones do not fold
    for (const logical_line& line : unfold(text)) {
        if (trimmed(line.text).empty())
            continue;
        property p;
        if (!parse_property(line, p)) {
            // Unfolded base64 data has no colon, so it fails to parse. Inside a card, right after
            // a binary property, such lines are skipped; elsewhere they are an error.
            if (open && binary)
                continue;
            return unreadable_file(line.line, "no vCard content line (NAME:value) here");
        }
        // Set anew for each property, so the tolerance for stray lines ends at the next one that
        // parses.
        binary = is_binary(p);
        std::string value = upper(trimmed(p.raw));
        if (p.name == "BEGIN" && value == "VCARD") {
            if (open)
                return unreadable_file(
                    line.line, "a card begins inside card " + std::to_string(cards.back().number) +
                                   " (line " + std::to_string(cards.back().line) +
                                   "), which has no END:VCARD");
            // The size is taken before the card is added, so cards are numbered from 1.
            cards.push_back({line.line, static_cast<int>(cards.size()) + 1, {}});
            open = true;
        } else if (p.name == "END" && value == "VCARD") {
            if (!open)
                return unreadable_file(line.line, "END:VCARD without BEGIN:VCARD");
            open = false;
        } else if (!open) {
            return unreadable_file(line.line, "text outside a card");
        } else {
            // A BEGIN or END with a value other than VCARD also lands here and stays an ordinary
            // property.
            cards.back().properties.push_back(p);
        }
    }
    if (open)
        return unreadable_file(cards.back().line,
                               "card " + std::to_string(cards.back().number) + " has no END:VCARD");
    if (cards.empty())
        return unreadable_file(1, "no card (BEGIN:VCARD) in the file");
    incoming_file result;
    for (const card& c : cards)
        result.contacts.push_back(contact_of(c));
    return result;
}

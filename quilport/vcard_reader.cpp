#include "quilport/vcard_reader.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/text.h"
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
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < value.size(); ++i) {
        char ch = value[i];
        if (ch == '\\' && i + 1 < value.size()) {
            char next = value[++i];
            if (next == 'n' || next == 'N')
                parts.back() += '\n';
            else if (next == '\\' || next == ',' || next == ';' || next == ':' || next == '"')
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
    bool home = has_type(p, "HOME") && !has_type(p, "WORK");
    if (has_type(p, "FAX"))
        return home ? phone_kind::home_fax : phone_kind::fax;
    if (p.group == "X-QUILLMAR-DIRECT" || find_param(p, "X-QUILLMAR-DIRECT"))
        return phone_kind::direct;
    if (has_type(p, "CELL"))
        return phone_kind::mobile;
    if (home)
        return phone_kind::home;
    return phone_kind::work;
}

// TYPE=PREF (2.1, 3.0) or PREF=1 (4.0).
bool preferred(const property& p)
{
    const parameter* pref = find_param(p, "PREF");
    return has_type(p, "PREF") || (pref && !pref->values.empty() && pref->values[0] == "1");
}

address_candidate address_of(const property& p)
{
    std::vector<std::string> parts = components(decoded(p));
    address_candidate a;
    a.street = component(parts, 2);
    std::string extended = component(parts, 1);
    if (!extended.empty())
        a.street += (a.street.empty() ? "" : ", ") + extended;
    if (a.street.empty())
        a.street = component(parts, 0);
    a.city = component(parts, 3);
    a.state = component(parts, 4);
    a.zip = component(parts, 5);
    a.work = has_type(p, "WORK");
    a.label = describe(p);
    if (std::string country = component(parts, 6); !trimmed(country).empty())
        a.left_out.push_back("country \"" + trimmed(country) + "\"");
    if (std::string box = component(parts, 0); !trimmed(box).empty() && a.street != box)
        a.left_out.push_back("post office box \"" + trimmed(box) + "\"");
    return a;
}

// The properties contact_of reads; the values of all others (photos, sounds, keys) are not kept.
bool is_read(const std::string& name)
{
    static const char* const names[] = {"ORG",
                                        "EMAIL",
                                        "URL",
                                        "TITLE",
                                        "FN",
                                        "N",
                                        "ADR",
                                        "TEL",
                                        "NOTE",
                                        "BEGIN",
                                        "END",
                                        "X-QUILLMAR-INITIAL",
                                        "X-QUILLMAR-WRITTEN",
                                        "X-QUILLMAR-NEXT",
                                        "X-QUILLMAR-LAST"};
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// Properties that say nothing of the contact: the card's own frame, its maker and its revision,
// this program's identifier, and the name the card shows for a company's card.
bool is_silent(const std::string& name)
{
    static const char* const names[] = {"VERSION", "PRODID", "UID", "REV", "KIND", "X-ABSHOWAS"};
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// A short value, for the report of a property that is not brought in; binary and long values
// are not kept (raw is empty then).
std::string lost_value(const property& p)
{
    std::string value = is_binary(p) ? "" : trimmed(text_value(p));
    return value.empty() || value.size() > 60 ? "" : " \"" + value + "\"";
}

const extra_kind* extra_of(const std::string& name)
{
    static const extra_kind email = extra_kind::email, web = extra_kind::web,
                            title = extra_kind::title;
    return name == "EMAIL" ? &email : name == "URL" ? &web : name == "TITLE" ? &title : nullptr;
}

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
    bool have_org = false;
    for (const property& p : c.properties) {
        if (p.name == "ORG" && !have_org) {
            have_org = true;
            std::vector<std::string> units = components(decoded(p));
            org = component(units, 0);
            for (std::size_t i = 1; i < units.size(); ++i)
                if (!trimmed(units[i]).empty())
                    out.problems.push_back(describe(p) + " unit \"" + trimmed(units[i]) +
                                           "\" not brought in: the company field holds the "
                                           "first unit");
        } else if (const extra_kind* kind = extra_of(p.name)) {
            std::string value = trimmed(text_value(p));
            if (upper(value.substr(0, 7)) == "MAILTO:")
                value = value.substr(7);
            if (!value.empty())
                out.extras.push_back({*kind, value, describe(p)});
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
            if (std::string uri = trimmed(number); !as_text && upper(uri.substr(0, 4)) == "TEL:") {
                number = uri.substr(4);
                // A tel: URI's parameters (";ext=12") follow the number and are none of it.
                if (std::size_t semicolon = number.find(';'); semicolon != std::string::npos) {
                    out.problems.push_back(describe(p) + " \"" + number.substr(semicolon + 1) +
                                           "\" not brought in: the phone field holds the "
                                           "number only");
                    number = trimmed(number.substr(0, semicolon));
                }
            }
            if (!number.empty())
                phones.push_back({number, kind_of(p), describe(p), preferred(p)});
        } else if (p.name == "NOTE") {
            std::string note = text_value(p);
            if (!note.empty())
                notes += (notes.empty() ? "" : "\n") + note;
        }
        else if (!is_read(p.name) && !is_silent(p.name))
            out.problems.push_back(describe(p) + lost_value(p) +
                                   " not brought in: a contact has no field for it");
        for (const auto& [name, field] : dates)
            if (p.name == name)
                out.values[field] = trimmed(text_value(p));
    }
    std::string from_n =
        join_name({component(n, 3), component(n, 1), component(n, 2), component(n, 0),
                   component(n, 4)});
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

// Content lines unfolded as the physical lines come: a line that starts with a blank or a tab
// continues the one before, and so does every line after a quoted-printable soft line break.
class unfolder {
public:
    explicit unfolder(text_lines& in) : in_(in) {}

    // The next content line; false at the end of the text or at an error (error()).
    bool next(logical_line& out)
    {
        if (!started_) {
            started_ = true;
            have_ahead_ = read_ahead();
        }
        if (!have_ahead_)
            return false;
        out = {ahead_, in_.number()};
        unused_ = std::nullopt;
        bool soft_break = ends_soft(out.text);
        for (;;) {
            have_ahead_ = read_ahead();
            if (!have_ahead_ ||
                !(soft_break || (!ahead_.empty() && (ahead_[0] == ' ' || ahead_[0] == '\t'))))
                break;
            std::string_view more = ahead_;
            if (!soft_break)
                more.remove_prefix(1);
            // A value nobody reads (a photo a phone folded into thousands of lines) is not
            // kept, only followed to its end.
            if (!value_unused(out.text))
                out.text += more;
            else
                more = more.substr(more.empty() ? 0 : more.size() - 1);
            if (out.text.size() > text_lines::longest_line) {
                error_ = "a content line longer than 1 MB, which no card has";
                error_line_ = out.line;
                return false;
            }
            soft_break = !more.empty() && more.back() == '=' && quoted_printable(out.text);
            if (soft_break && !value_unused(out.text))
                out.text.pop_back();
        }
        return error_.empty() && in_.error().empty();
    }

    const std::string& error() const { return error_.empty() ? in_.error() : error_; }
    int error_line() const { return error_.empty() ? in_.number() : error_line_; }

private:
    bool read_ahead() { return in_.next(ahead_); }

    bool ends_soft(std::string& text)
    {
        bool soft = !text.empty() && text.back() == '=' && quoted_printable(text);
        if (soft)
            text.pop_back();
        return soft;
    }

    // Known once the line holds its name and parameters: whether its value is read at all.
    // Asked once the line is long enough for it to matter; a line that holds no name by then is
    // kept (up to the limit) like any other.
    bool value_unused(const std::string& text)
    {
        constexpr std::size_t worth_asking = 4096;
        if (unused_ || text.size() < worth_asking)
            return unused_.value_or(false);
        property p;
        unused_ = parse_property({text, 0}, p) && (!is_read(p.name) || is_binary(p));
        return *unused_;
    }

    text_lines& in_;
    std::string ahead_;
    bool started_ = false, have_ahead_ = false;
    std::optional<bool> unused_;
    std::string error_;
    int error_line_ = 0;
};

// The card being read: its properties that contact_of reads, and their bytes.
struct open_card {
    card c;
    std::size_t bytes = 0;
};
}  // namespace

read_result read_vcards(text_lines& in, const contact_sink& take)
{
    unfolder lines(in);
    std::optional<open_card> open;
    int cards = 0;
    bool binary = false;  // the last property was base64, whose data some phones do not fold
    auto failed = [](int line, std::string why) { return read_result{std::move(why), line}; };
    logical_line line;
    while (lines.next(line)) {
        if (trimmed(line.text).empty())
            continue;
        property p;
        if (!parse_property(line, p)) {
            if (open && binary)
                continue;
            return failed(line.line, "no vCard content line (NAME:value) here");
        }
        binary = is_binary(p);
        std::string value = upper(trimmed(p.raw));
        if (p.name == "BEGIN" && value == "VCARD") {
            if (open)
                return failed(line.line, "a card begins inside card " +
                                             std::to_string(open->c.number) + " (line " +
                                             std::to_string(open->c.line) +
                                             "), which has no END:VCARD");
            open = open_card{{line.line, ++cards, {}}, 0};
        } else if (p.name == "END" && value == "VCARD") {
            if (!open)
                return failed(line.line, "END:VCARD without BEGIN:VCARD");
            take(contact_of(open->c));
            open.reset();
        } else if (!open) {
            return failed(line.line, "text outside a card");
        } else {
            // What is not read is kept by its name only, to be reported.
            if (!is_read(p.name) || binary)
                p.raw = p.raw.size() <= 60 && !binary ? p.raw : "";
            open->bytes += p.raw.size();
            if (open->bytes > text_lines::longest_line)
                return failed(open->c.line, "card " + std::to_string(open->c.number) +
                                                " holds more than 1 MB of text");
            open->c.properties.push_back(std::move(p));
        }
    }
    if (!lines.error().empty())
        return failed(lines.error_line(), lines.error());
    if (open)
        return failed(open->c.line, "card " + std::to_string(open->c.number) + " has no END:VCARD");
    // An empty file is no damaged one: the import says of it what it says of an empty CSV.
    return {};
}

incoming_file read_vcards(std::string_view text) { return read_whole_text(text, read_vcards); }

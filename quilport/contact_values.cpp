#include "quilport/contact_values.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

#include "core/dates.h"
#include "core/text.h"
#include "quilport/text_codec.h"

// The rows must stay in the order of field_index, because values_of and profile_of use one index
// for this table and for contact_values::value. A row left out would still compile and leave a
// zeroed entry at the end, whose size - 1 wraps to a huge count.
const std::array<contact_field, field_count> contact_fields = {{
    {"company", offsetof(profile, company), sizeof(profile::company), field_kind::text},
    {"street", offsetof(profile, street), sizeof(profile::street), field_kind::text},
    {"city", offsetof(profile, city), sizeof(profile::city), field_kind::text},
    {"state", offsetof(profile, state), sizeof(profile::state), field_kind::text},
    {"zip", offsetof(profile, zip), sizeof(profile::zip), field_kind::text},
    {"phone", offsetof(profile, phone), sizeof(profile::phone), field_kind::phone},
    {"contact", offsetof(profile, contact), sizeof(profile::contact), field_kind::text},
    {"direct", offsetof(profile, direct), sizeof(profile::direct), field_kind::phone},
    {"fax", offsetof(profile, fax), sizeof(profile::fax), field_kind::phone},
    {"initial", offsetof(profile, initial), sizeof(profile::initial), field_kind::date},
    {"written", offsetof(profile, written), sizeof(profile::written), field_kind::date},
    {"next", offsetof(profile, next), sizeof(profile::next), field_kind::date},
    {"last", offsetof(profile, last), sizeof(profile::last), field_kind::date},
    {"notes", offsetof(profile, notes), sizeof(profile::notes), field_kind::notes},
}};

namespace {
constexpr std::size_t notes_row = 49;

std::string_view trim_right(std::string_view text)
{
    std::size_t end = text.find_last_not_of(" \t\r\n");
    return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

// The stored bytes of a field up to its first NUL, without the trailing blanks.
std::string_view stored(const char* field, std::size_t chars)
{
    // A field filled to its last character has no NUL within chars, so the length then falls back
    // to chars instead of reading on.
    const void* nul = std::memchr(field, '\0', chars);
    std::size_t length =
        nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - field) : chars;
    std::string_view text(field, length);
    std::size_t end = text.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

// CR LF, CR and LF each end one line, and the views point into text, which must outlive them. A
// final line break yields a last empty line, and empty text one empty line: "a\r\nb\n" gives "a",
// "b" and "".
std::vector<std::string_view> lines_of(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != '\r' && text[i] != '\n')
            continue;
        lines.push_back(text.substr(start, i - start));
        if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    return lines;
}

bool blank_or_control(char ch)
{
    return static_cast<unsigned char>(ch) <= ' ' || ch == '\x7F';
}

// A value without the blanks, tabs and control characters around it, which no form would let
// a field start or end with.
std::string_view trim_blanks(std::string_view text)
{
    while (!text.empty() && blank_or_control(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank_or_control(text.back()))
        text.remove_suffix(1);
    return text;
}

// A value of a one-line field: the lines of an address cell or card joined with ", ".
std::string one_line(std::string_view text)
{
    std::string out;
    for (std::string_view line : lines_of(text)) {
        line = trim_blanks(line);
        if (line.empty())
            continue;
        if (!out.empty())
            out += ", ";
        out += line;
    }
    return out;
}

// Where a note line longer than a row is broken: at the last blank that fits, so no word is cut,
// the blank dropped; a line whose 49th character ends a word fills its row and the next row
// starts with the blank, so the row and the next one joined give the line back. A line without
// a blank to break at is cut at the row's end. Gives the end of the row and where the rest
// starts.
std::pair<std::size_t, std::size_t> row_break(std::string_view line)
{
    if (line.size() <= notes_row)
        return {line.size(), line.size()};
    if (line[notes_row] == ' ' && line[notes_row - 1] != ' ')
        return {notes_row, notes_row};
    std::size_t blank = line.rfind(' ', notes_row);
    if (blank == std::string_view::npos || blank == 0)
        return {notes_row, notes_row};
    return {trim_right(line.substr(0, blank)).size(), blank + 1};
}

// A row that is full and that the import would have filled from one line with the next row:
// the two are one line of the note.
bool continues(std::string_view row, std::string_view next)
{
    if (row.size() != notes_row || next.empty())
        return false;
    std::string line = std::string(row) + std::string(next);
    return row_break(line) == std::pair<std::size_t, std::size_t>{notes_row, notes_row};
}

std::string notes_text(const char* notes)
{
    std::string text;
    std::size_t kept = 0;  // length of `text` up to its last row with something in it
    constexpr std::size_t rows = (sizeof(profile::notes) - 1) / notes_row;
    for (std::size_t row = 0; row < rows; ++row) {
        std::string_view here = stored(notes + row * notes_row, notes_row);
        if (row > 0 && !continues(stored(notes + (row - 1) * notes_row, notes_row), here))
            text += '\n';
        text += code_page_to_utf8(here);
        if (!here.empty())
            kept = text.size();
    }
    text.resize(kept);
    return text;
}

// Each line starts a row of 49 and is wrapped at its blanks into as many rows as it needs, an
// empty line one.
std::string notes_bytes(std::string_view text, std::vector<std::string>& folds)
{
    std::vector<std::string> lines;
    for (std::string_view line : lines_of(text))
        lines.push_back(std::string(trim_right(utf8_to_code_page(line, folds))));
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    std::string bytes;
    for (const std::string& line : lines) {
        std::string_view rest = line;
        do {
            auto [end, next] = row_break(rest);
            std::string row(rest.substr(0, end));
            row.resize(notes_row, ' ');
            bytes += row;
            rest.remove_prefix(next);
        } while (!rest.empty());
    }
    return std::string(trim_right(bytes));
}

// month must be 1 to 12, as it indexes the table; date_text tests the month before it calls this.
int days_in(int month, int year)
{
    constexpr int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    return month == 2 && leap ? 29 : lengths[month - 1];
}

// Reads exactly count ASCII digits. On false, number may hold a partial value, or its old one when
// the text is too short, so callers use it only after true.
bool digits(std::string_view text, std::size_t from, std::size_t count, int& number)
{
    if (from + count > text.size())
        return false;
    number = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        number = number * 10 + (text[i] - '0');
    }
    return true;
}

// Year, month and day of the forms date_text takes.
bool parse_any_date(std::string_view t, int& year, int& month, int& day)
{
    auto ends_at = [&](std::size_t n) { return t.size() == n || t[n] == 'T' || t[n] == ' '; };
    if (t.size() >= 10 && t[4] == '-' && t[7] == '-')
        return digits(t, 0, 4, year) && digits(t, 5, 2, month) && digits(t, 8, 2, day) &&
               ends_at(10);
    if (t.size() >= 8 && t[2] == '/' && t[5] == '/') {
        if (!digits(t, 0, 2, month) || !digits(t, 3, 2, day))
            return false;
        // The four-digit year is tried first. For "03/04/24" it fails for want of characters, for
        // "03/04/24 Mon" at the blank, and the two-digit reading below then starts year afresh.
        if (digits(t, 6, 4, year) && ends_at(10))
            return true;
        if (!digits(t, 6, 2, year) || !ends_at(8))
            return false;
        int16_t yr = static_cast<int16_t>(year);
        year = full_year(yr);
        return true;
    }
    return t.size() >= 8 && digits(t, 0, 4, year) && digits(t, 4, 2, month) &&
           digits(t, 6, 2, day) && ends_at(8);
}

// Blanks fill the field first, so a short value is padded. Bytes beyond size - 1 are dropped
// silently, which is why profile_of reports a cut before calling this. The last byte is not
// touched here.
void put_field(profile& rec, const contact_field& field, std::string_view bytes)
{
    char* at = reinterpret_cast<char*>(&rec) + field.offset;
    std::memset(at, ' ', field.size - 1);
    std::memcpy(at, bytes.data(), std::min(bytes.size(), field.size - 1));
}

// A value as a report shows it: in quotes, its line breaks as \n.
std::string quoted(std::string_view text)
{
    std::string out = "\"";
    for (char ch : text)
        out += ch == '\n' ? std::string("\\n") : ch == '\r' ? std::string() : std::string(1, ch);
    return out + "\"";
}

std::string digits_of(std::string_view text)
{
    std::string out;
    for (char ch : text)
        if ((ch >= '0' && ch <= '9') || (ch == '+' && out.empty()))
            out += ch;
    return out;
}

// The extension that ends a number ("ext. 42", "x42", "#42"): its digits, and where its mark
// starts; npos when there is none.
std::size_t extension_at(std::string_view number, std::string& extension)
{
    std::size_t digits_from = number.find_last_not_of("0123456789") + 1;  // npos + 1 is 0
    if (digits_from == 0 || digits_from == number.size())
        return std::string_view::npos;
    std::string head = lower(number.substr(0, digits_from));
    while (!head.empty() && std::strchr(" .:", head.back()) != nullptr)
        head.pop_back();
    for (std::string_view mark : {"extension", "ext", "x", "#"}) {
        if (head.size() <= mark.size() || !std::string_view(head).ends_with(mark))
            continue;
        std::size_t at = head.size() - mark.size();
        if (mark != "#" && std::isalpha(static_cast<unsigned char>(head[at - 1])))
            continue;
        extension = std::string(number.substr(digits_from));
        return at;
    }
    return std::string_view::npos;
}

// A phone number that is longer than its field loses its separators rather than its digits,
// when it is digits and separators only; an extension stays after an "x". What still does not
// fit keeps its first digits.
std::string fitted_phone(const std::string& text, const contact_field& field,
                         std::vector<std::string>& problems)
{
    const std::size_t chars = field.size - 1;
    std::string number = template_phone(text);
    if (number.size() <= chars)
        return number;
    std::string extension;
    std::size_t at = extension_at(text, extension);
    std::string main = at == std::string::npos ? text : std::string(trim_blanks(text.substr(0, at)));
    if (main.find_first_not_of("0123456789 ()-./+") != std::string::npos)
        return number;
    // Without its separators it may be ten North American digits after all.
    std::string stored = at == std::string::npos ? template_phone(digits_of(main))
                                                 : template_phone(main) + " x" + extension;
    if (at != std::string::npos && stored.size() > chars)
        stored = digits_of(main) + "x" + extension;
    std::string why = at == std::string::npos
                          ? " is longer than " + std::to_string(chars) + " characters"
                          : " has the extension " + extension;
    if (stored.size() > chars) {
        stored.resize(chars);
        why += ", and its digits too: their first " + std::to_string(chars) + " kept";
    }
    problems.push_back(std::string(field.name) + " " + quoted(text) + why + ": stored as " +
                       quoted(stored));
    return stored;
}
}  // namespace

// Gives up on the first character that is neither digit nor separator, so "555-0100 ext 3" stays
// as typed. "1-212-555-0123" has 11 digits, loses its 1 and becomes "(212) 555-0123"; "+44 20 7946
// 0958" has 12 digits and a plus and is returned unchanged.
std::string template_phone(const std::string& text)
{
    std::string number;
    for (char ch : text) {
        if (ch >= '0' && ch <= '9')
            number += ch;
        else if (std::strchr(" ()-.+/", ch) == nullptr)
            return text;
    }
    // A number written with "+" carries its country code: only +1 is North American.
    bool international = text.find('+') != std::string::npos;
    if (number.size() == 11 && number[0] == '1')
        number.erase(0, 1);
    else if (international)
        return text;
    if (number.size() != 10 || number[0] < '2')
        return text;
    // Appended piece by piece: GCC 12 at -O2 takes the chain of + for overlapping copies
    // (-Wrestrict) and floods the build of ./run.sh with a false warning.
    std::string phone = "(";
    phone.append(number, 0, 3).append(") ").append(number, 3, 3).append("-").append(number, 6);
    return phone;
}

// Parses the first eight characters, rebuilds the stored form with date_text and accepts the field
// only if all 12 bytes agree. A field with a wrong weekday thus gives "", and values_of then
// exports its text instead of a date that would read back differently. The argument must have 12
// readable bytes.
std::string iso_date(const char* date_text_field)
{
    std::string_view t(date_text_field, 12);
    int year, month, day;
    if (t[8] != ' ' || !parse_any_date(t.substr(0, 8), year, month, day))
        return "";
    char check[13];
    if (!date_text(std::string(t.substr(0, 8)), check) || std::memcmp(check, t.data(), 12) != 0)
        return "";
    char out[11];
    std::snprintf(out, sizeof out, "%04d-%02d-%02d", year, month, day);
    return out;
}

// Writes nothing to date when it returns false. On true the weekday is in the buffer too; iso_date
// and profile_of pass 13 bytes and use 12 of them.
bool date_text(const std::string& text, char* date)
{
    int year, month, day;
    // The range covers each two-digit year exactly once, 94 to 99 as 1994 to 1999 and 00 to 93 as
    // 2000 to 2093; beyond it, year % 100 would be ambiguous. The month is tested before days_in
    // indexes by it.
    if (!parse_any_date(text, year, month, day) || year < 1994 || year > 2093 || month < 1 ||
        month > 12 || day < 1 || day > days_in(month, year))
        return false;
    const int parts[3] = {month, day, year % 100};
    for (int i = 0; i < 3; ++i) {
        date[i * 3] = static_cast<char>('0' + parts[i] / 10);
        date[i * 3 + 1] = static_cast<char>('0' + parts[i] % 10);
        date[i * 3 + 2] = '/';
    }
    date[8] = '\0';
    cat_day(date);
    return true;
}

contact_values values_of(const profile& rec)
{
    contact_values values;
    const char* base = reinterpret_cast<const char*>(&rec);
    for (std::size_t f = 0; f < field_count; ++f) {
        const contact_field& field = contact_fields[f];
        const char* at = base + field.offset;
        std::string& value = values.value[f];
        if (field.kind == field_kind::notes)
            value = notes_text(at);
        else if (field.kind == field_kind::date && !(value = iso_date(at)).empty())
            continue;
        else
            value = code_page_to_utf8(stored(at, field.size - 1));
    }
    return values;
}

profile profile_of(const contact_values& values, std::vector<std::string>& problems)
{
    profile rec;
    std::memset(&rec, ' ', sizeof rec);
    for (std::size_t f = 0; f < field_count; ++f) {
        const contact_field& field = contact_fields[f];
        const std::string& value = values.value[f];
        const std::size_t chars = field.size - 1;
        std::vector<std::string> folds;
        std::string bytes;
        switch (field.kind) {
        case field_kind::date: {
            std::string text(trim_blanks(value));
            char date[13];
            if (text.empty())
                break;
            if (date_text(text, date))
                bytes.assign(date, 12);
            else
                problems.push_back(std::string(field.name) + " " + quoted(text) +
                                   " is no date from 1994 to 2093: left blank");
            break;
        }
        case field_kind::notes: bytes = notes_bytes(value, folds); break;
        case field_kind::phone:
            // The template reads the stored characters: a no-break space or a typographic
            // hyphen between the digits is a blank or a hyphen by then.
            bytes = fitted_phone(std::string(trim_blanks(utf8_to_code_page(one_line(value), folds))),
                                 field, problems);
            break;
        case field_kind::text:
            // Trimmed once folded, as a phone is: a no-break space at an end is a blank by then.
            bytes = std::string(trim_blanks(utf8_to_code_page(one_line(value), folds)));
            break;
        }
        bytes = std::string(trim_right(bytes));
        if (!folds.empty()) {
            std::string list;
            for (const std::string& fold : folds)
                list += (list.empty() ? "" : ", ") + fold;
            problems.push_back(std::string(field.name) +
                               ": characters the code page lacks were folded: " + list);
        }
        if (bytes.size() > chars) {
            std::string kept = code_page_to_utf8(std::string_view(bytes).substr(0, chars));
            problems.push_back(std::string(field.name) + " cut to " + std::to_string(chars) +
                               " characters: " + quoted(kept));
        }
        put_field(rec, field, bytes);
    }
    terminate_strings(rec);
    return rec;
}

const char* extra_label(extra_kind kind)
{
    switch (kind) {
    case extra_kind::email: return "E-mail: ";
    case extra_kind::web: return "Web: ";
    case extra_kind::title: return "Title: ";
    }
    return "";
}

void place_in_notes(std::string& notes, const std::vector<notes_extra>& extras, bool place,
                    std::vector<std::string>& problems)
{
    constexpr std::size_t rows = (sizeof(profile::notes) - 1) / notes_row;
    // E-mail addresses first, then web pages, then titles: what is missed most gets a row.
    std::vector<notes_extra> ordered = extras;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const notes_extra& a, const notes_extra& b) { return a.kind < b.kind; });
    // A row the notes have already, blanks around its value aside: an export writes a row's
    // value as it stands and a reader takes it trimmed, and a round trip must not add it twice.
    auto in_notes = [&notes](const notes_extra& extra) {
        for (const notes_extra& there : extras_in_notes(notes))
            if (there.kind == extra.kind && trimmed(there.value) == trimmed(extra.value))
                return true;
        return false;
    };
    for (const notes_extra& extra : ordered) {
        std::string line = extra_label(extra.kind) + extra.value;
        if (in_notes(extra))
            continue;
        std::vector<std::string> folds;
        const std::size_t used = (notes_bytes(notes, folds).size() + notes_row - 1) / notes_row;
        const bool fits = utf8_to_code_page(line, folds).size() <= notes_row;
        const std::string what = extra.source + " " + quoted(extra.value);
        if (!place)
            problems.push_back(what + " not brought in: --no-extras keeps the notes as they are");
        else if (!fits)
            problems.push_back(what + " not brought in: longer than a notes row");
        else if (used >= rows)
            problems.push_back(what + " not brought in: no free notes row for it");
        else {
            // The line starts the row after the last one the notes fill.
            while (!notes.empty() && blank_or_control(notes.back()))
                notes.pop_back();
            notes += (notes.empty() ? "" : "\n") + line;
            problems.push_back(what + " placed in the notes as " + quoted(line));
        }
    }
}

std::vector<notes_extra> extras_in_notes(const std::string& notes)
{
    std::vector<notes_extra> found;
    for (std::string_view line : lines_of(notes))
        for (extra_kind kind : {extra_kind::email, extra_kind::web, extra_kind::title}) {
            std::string_view label = extra_label(kind);
            if (line.size() > label.size() && line.starts_with(label))
                found.push_back({kind, std::string(line.substr(label.size())), ""});
        }
    return found;
}

namespace {
bool is_suffix(std::string_view word)
{
    static const char* const suffixes[] = {"Sr.", "Jr.", "Sr",  "Jr",  "II",   "III", "IV",
                                           "PhD", "MD",  "Esq.", "Esq", "M.D.", "Ph.D."};
    for (const char* suffix : suffixes)
        if (word == suffix)
            return true;
    return false;
}
}  // namespace

name_parts split_name(const std::string& contact)
{
    std::size_t blank = contact.rfind(' ');
    if (blank == std::string::npos || blank == 0 || contact.find("  ") != std::string::npos)
        return {contact, "", ""};
    name_parts parts{contact.substr(0, blank), contact.substr(blank + 1), ""};
    // "James Doe Sr.": the family name is the word before the suffix, when there is one.
    std::size_t before = parts.first.rfind(' ');
    if (is_suffix(parts.last) && before != std::string::npos && before > 0)
        parts = {parts.first.substr(0, before), parts.first.substr(before + 1), parts.last};
    return parts;
}

std::string join_name(const std::vector<std::string>& parts)
{
    std::string out;
    for (const std::string& part : parts) {
        std::string_view text = trim_right(part);
        if (text.empty())
            continue;
        if (!out.empty())
            out += ' ';
        out += text;
    }
    return out;
}

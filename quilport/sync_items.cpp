#include "quilport/sync_items.h"

#include <algorithm>
#include <cstring>

#include "core/text.h"
#include "quilport/contact_values.h"
#include "quilport/content_lines.h"
#include "quilport/ics_reader.h"
#include "quilport/ics_writer.h"
#include "quilport/import_merge.h"
#include "quilport/vcard_reader.h"
#include "quilport/vcard_writer.h"

namespace {
// One content line as the text has it: its bytes (folds and line ends included), so a line kept
// is kept exactly, and its name, group and value unfolded, to tell what it is.
struct raw_line {
    std::string raw;
    std::string group, name;  // upper case
    std::string head;         // the name and parameters, as written
    std::string value;
};

void describe(raw_line& line, const std::string& text)
{
    bool quoted = false;
    std::size_t colon = std::string::npos;
    for (std::size_t i = 0; i < text.size() && colon == std::string::npos; ++i) {
        if (text[i] == '"')
            quoted = !quoted;
        else if (text[i] == ':' && !quoted)
            colon = i;
    }
    line.head = text.substr(0, colon);
    line.value = colon == std::string::npos ? "" : text.substr(colon + 1);
    std::string name = upper(trimmed(line.head.substr(0, line.head.find(';'))));
    std::size_t dot = name.rfind('.');
    line.group = dot == std::string::npos ? "" : name.substr(0, dot);
    line.name = dot == std::string::npos ? name : name.substr(dot + 1);
}

// The text's content lines: a line that starts with a blank or a tab continues the one before,
// and so does the line after a quoted-printable soft break (vCard 2.1).
std::vector<raw_line> raw_lines(const std::string& text)
{
    std::vector<raw_line> lines;
    std::string unfolded;
    auto soft_break = [&] {
        return !unfolded.empty() && unfolded.back() == '=' &&
               upper(unfolded.substr(0, unfolded.find(':'))).find("QUOTED-PRINTABLE") !=
                   std::string::npos;
    };
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        std::string physical = text.substr(at, end - at);
        std::string bare = physical.substr(0, physical.find_last_not_of("\r\n") + 1);
        bool continues = !lines.empty() && (physical[0] == ' ' || physical[0] == '\t' || soft_break());
        if (continues) {
            lines.back().raw += physical;
            if (soft_break())
                unfolded.pop_back();
            unfolded += physical[0] == ' ' || physical[0] == '\t' ? bare.substr(1) : bare;
        } else {
            if (!lines.empty())
                describe(lines.back(), unfolded);
            lines.push_back({physical, "", "", "", ""});
            unfolded = bare;
        }
        at = end;
    }
    if (!lines.empty())
        describe(lines.back(), unfolded);
    return lines;
}

std::string uid_in(const std::vector<raw_line>& lines)
{
    for (const raw_line& line : lines)
        if (line.name == "UID")
            return trimmed(line.value);
    return "";
}

// What the server's card holds that stays on the server untouched is no problem of a sync: only
// what was changed on the way in (a value cut, a character folded) is reported.
std::vector<std::string> worth_reporting(const std::vector<std::string>& problems)
{
    std::vector<std::string> out;
    for (const std::string& p : problems)
        if (p.find("not brought in") == std::string::npos &&
            p.find("placed in the notes") == std::string::npos)
            out.push_back(p);
    return out;
}

bool has_text(const std::string& head, const char* text)
{
    return upper(head).find(text) != std::string::npos;
}

// The field a TEL line of this program's own card holds.
field_index phone_field(const raw_line& line)
{
    if (line.group == "X-QUILLMAR-DIRECT")
        return f_direct;
    return has_text(line.head, "FAX") ? f_fax : f_phone;
}

// Whether a TEL line of the server's card holds `number` (the field as it is stored): as it is,
// or as the reader made it (a tel: address, ten digits in the template form).
bool holds_number(const raw_line& line, const std::string& number)
{
    std::string value = trimmed(line.value);
    if (upper(value.substr(0, 4)) == "TEL:")
        value = value.substr(4, value.find(';') == std::string::npos ? std::string::npos
                                                                    : value.find(';') - 4);
    value.erase(std::remove(value.begin(), value.end(), '\\'), value.end());
    return !number.empty() && (value == number || template_phone(value) == number);
}

// The ADR the reader took the contact's address from: the first of TYPE=WORK, else the first.
std::ptrdiff_t address_taken(const std::vector<raw_line>& lines)
{
    std::ptrdiff_t first = -1;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].name != "ADR")
            continue;
        if (has_text(lines[i].head, "WORK"))
            return static_cast<std::ptrdiff_t>(i);
        if (first < 0)
            first = static_cast<std::ptrdiff_t>(i);
    }
    return first;
}

class card_patch {
public:
    card_patch(const std::string& card, const contact_values& was, const contact_values& now,
               const std::string& made)
        : lines_(raw_lines(card)), drop_(lines_.size(), false), fresh_(raw_lines(made)),
          was_(was), now_(now)
    {
    }

    std::string run()
    {
        // FN names the company itself on a company's own card.
        if (changed({f_contact}) || (changed({f_company}) && now_[f_contact].empty()))
            replace_named({"FN", "N", "X-ABSHOWAS"});
        if (changed({f_company}))
            replace_named({"ORG"});
        if (changed({f_street, f_city, f_state, f_zip}))
            replace_address();
        for (field_index f : {f_phone, f_direct, f_fax})
            if (changed({f}))
                replace_phone(f);
        if (changed({f_notes})) {
            replace_named({"NOTE"});
            add_new_extras();
        }
        constexpr const char* dates[] = {"X-QUILLMAR-INITIAL", "X-QUILLMAR-WRITTEN",
                                         "X-QUILLMAR-NEXT", "X-QUILLMAR-LAST"};
        for (std::size_t d = 0; d < 4; ++d)
            if (changed({static_cast<field_index>(f_initial + d)}))
                replace_named({dates[d]});
        return joined();
    }

private:
    bool changed(std::initializer_list<field_index> fields) const
    {
        return std::any_of(fields.begin(), fields.end(),
                           [&](field_index f) { return was_[f] != now_[f]; });
    }

    void replace_named(std::initializer_list<const char*> names)
    {
        auto wanted = [&](const raw_line& line) {
            return std::any_of(names.begin(), names.end(),
                               [&](const char* n) { return line.name == n; });
        };
        for (std::size_t i = 0; i < lines_.size(); ++i)
            drop_[i] = drop_[i] || wanted(lines_[i]);
        for (const raw_line& line : fresh_)
            if (wanted(line))
                added_ += line.raw;
    }

    void replace_address()
    {
        if (std::ptrdiff_t at = address_taken(lines_); at >= 0)
            drop_[static_cast<std::size_t>(at)] = true;
        for (const raw_line& line : fresh_)
            if (line.name == "ADR")
                added_ += line.raw;
    }

    void replace_phone(field_index f)
    {
        for (std::size_t i = 0; i < lines_.size(); ++i)
            if (lines_[i].name == "TEL" && !drop_[i] && holds_number(lines_[i], was_[f])) {
                drop_[i] = true;
                break;
            }
        for (const raw_line& line : fresh_)
            if (line.name == "TEL" && phone_field(line) == f)
                added_ += line.raw;
    }

    // An e-mail address, web page or title written into the notes here goes out as its own
    // property too, as the export sends it; those the card had stay as they were.
    void add_new_extras()
    {
        std::vector<notes_extra> before = extras_in_notes(was_[f_notes]);
        std::vector<notes_extra> after = extras_in_notes(now_[f_notes]);
        std::size_t n = 0;
        for (const raw_line& line : fresh_) {
            if (line.name != "EMAIL" && line.name != "URL" && line.name != "TITLE")
                continue;
            const notes_extra& extra = after[n++];
            bool known = std::any_of(before.begin(), before.end(), [&](const notes_extra& b) {
                return b.kind == extra.kind && b.value == extra.value;
            });
            if (!known)
                added_ += line.raw;
        }
    }

    std::string joined() const
    {
        std::string out;
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            if (lines_[i].name == "END" && upper(trimmed(lines_[i].value)) == "VCARD")
                out += added_;
            if (!drop_[i])
                out += lines_[i].raw;
        }
        return out;
    }

    std::vector<raw_line> lines_;
    std::vector<bool> drop_;
    std::vector<raw_line> fresh_;
    const contact_values &was_, &now_;
    std::string added_;
};

// `text` with its UID line (the first) in place of `uid`.
std::string with_uid(const std::string& text, const std::string& uid)
{
    std::string out;
    bool done = false;
    for (const raw_line& line : raw_lines(text)) {
        if (line.name == "UID" && !done) {
            put_content_line(out, "UID:" + uid);
            done = true;
        } else {
            out += line.raw;
        }
    }
    return out;
}
}  // namespace

bool card_contact(const std::string& card, profile& rec, std::string& uid,
                  std::vector<std::string>& problems)
{
    incoming_file in = read_vcards(card);
    if (!in.error.empty() || in.contacts.size() != 1) {
        problems = {in.error.empty() ? "not one card" : in.error};
        return false;
    }
    prepared_contact prepared = prepare_contact(in.contacts[0], true);
    rec = prepared.rec;
    uid = uid_in(raw_lines(card));
    problems = worth_reporting(prepared.problems);
    return true;
}

std::string new_card(const profile& rec, const std::string& uid, const std::string& uid_key)
{
    return with_uid(vcard_of(rec, uid_key), uid);
}

std::string updated_card(const std::string& card, const profile& rec, const std::string& uid_key)
{
    profile was;
    std::string uid;
    std::vector<std::string> problems;
    if (!card_contact(card, was, uid, problems))
        return new_card(rec, uid, uid_key);
    return card_patch(card, values_of(was), values_of(rec), vcard_of(rec, uid_key)).run();
}

bool calendar_event(const std::string& object, const company_index& companies, e& rec,
                    std::string& uid, bool& done, std::vector<std::string>& problems)
{
    std::vector<incoming_event> items;
    text_lines lines(object);
    read_result in =
        read_calendar(lines, [&](incoming_event&& item) { items.push_back(std::move(item)); });
    if (!in.error.empty() || items.empty()) {
        problems = {in.error.empty() ? "no event or to-do in it" : in.error};
        return false;
    }
    prepared_event prepared = prepare_event(items[0], companies);
    problems = prepared.problems;
    rec = prepared.rec;
    uid.clear();
    done = false;
    for (const raw_line& line : raw_lines(object)) {
        if (line.name == "UID" && uid.empty())
            uid = trimmed(line.value);
        std::string value = upper(trimmed(line.value));
        done = done || (line.name == "STATUS" && (value == "COMPLETED" || value == "CANCELLED"));
    }
    return prepared.keep;
}

std::string event_object(const e& rec, const std::string& uid, bool todo,
                         const std::string& uid_key, std::string& why)
{
    std::vector<std::string> skipped;
    std::string text = calendar_of({rec}, {todo, uid_key, utc_stamp_now()}, skipped);
    why = skipped.empty() ? "" : skipped[0];
    return skipped.empty() ? with_uid(text, uid) : "";
}

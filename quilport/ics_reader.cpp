/*
 * Reads an iCalendar stream in one pass and hands over each top-level VEVENT or VTODO when its END
 * arrives. Physical lines are joined by unfolder, split into name and value by parse_line, and
 * then steer a stack of open components in read_calendar. The depth of that stack decides what a
 * line means: 1 is inside a calendar, 2 inside an item, and more is something nested in it, such
 * as an alarm. Events are passed on before the rest of the file has been checked, so a caller must
 * wait for the result before it uses them.
 */
#include "quilport/ics_reader.h"

#include <cctype>
#include <optional>
#include <vector>

#include "quilport/text_codec.h"

namespace {
struct content_line {
    std::string name;  // upper case, parameters left off
    std::string value;
    int line = 0;
};

std::string upper_ascii(std::string text)
{
    // The cast matters: std::toupper is undefined for negative values, which bytes past ASCII have
    // where char is signed.
    for (char& ch : text)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return text;
}

// NAME;PARAM="a:b":value -- the value starts at the first colon outside quotes.
bool parse_line(const std::string& text, int line, content_line& out)
{
    // In X;P="a:b":v the semicolon ends the name at index 1, the quoted colon is passed over and
    // the value is v. Without a colon outside quotes the line is refused.
    bool quoted = false;
    std::size_t name_end = std::string::npos;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char ch = text[i];
        if (ch == '"')
            quoted = !quoted;
        else if (ch == ';' && !quoted && name_end == std::string::npos)
            name_end = i;
        else if (ch == ':' && !quoted) {
            if (i == 0)
                return false;
            out.name = upper_ascii(text.substr(0, name_end == std::string::npos ? i : name_end));
            out.value = text.substr(i + 1);
            out.line = line;
            return true;
        }
    }
    return false;
}

// A TEXT value with its escapes undone: \n and \N a line break, \\ \, \; \: the character.
std::string unescaped(const std::string& value)
{
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // An escape takes both characters at once, so an escaped backslash followed by n stays a
        // backslash and an n, not a line break. A lone backslash at the value's end is kept.
        if (value[i] == '\\' && i + 1 < value.size()) {
            char next = value[++i];
            out += next == 'n' || next == 'N' ? '\n' : next;
        } else {
            out += value[i];
        }
    }
    return to_utf8(out);
}

// Content lines unfolded: a line that begins with a blank or a tab continues the one before.
class unfolder {
public:
    explicit unfolder(text_lines& in) : in_(in) {}

    // Gives the next joined line and the number of its first physical line. Whether a line is
    // complete shows only once the following one has been read, so that one waits in ahead_ for
    // the next call.
    bool next(std::string& out, int& line)
    {
        if (!started_) {
            started_ = true;
            have_ahead_ = in_.next(ahead_);
        }
        if (!have_ahead_)
            return false;
        out = ahead_;
        // Must come before the loop reads on, while number() still belongs to the line in ahead_.
        line = in_.number();
        while ((have_ahead_ = in_.next(ahead_)) && !ahead_.empty() &&
               (ahead_[0] == ' ' || ahead_[0] == '\t')) {
            // Appends from index 1 on, dropping just the one folding character: "SUMMARY:Jo" and "
            // hn" give "SUMMARY:John".
            out.append(ahead_, 1);
            // Checked at each continuation, so a file of nothing but continuations cannot grow the
            // string without end.
            if (out.size() > text_lines::longest_line) {
                error_ = "a content line longer than 1 MB, which no calendar has";
                error_line_ = line;
                return false;
            }
        }
        // A failed read ends the loop as the file's end does; the line may then be incomplete and
        // is not given out.
        return in_.error().empty();
    }

    const std::string& error() const { return error_.empty() ? in_.error() : error_; }
    int error_line() const { return error_.empty() ? in_.number() : error_line_; }

private:
    // Only a reference, so the text_lines must outlive the unfolder.
    text_lines& in_;
    std::string ahead_;
    bool started_ = false, have_ahead_ = false;
    std::string error_;
    int error_line_ = 0;
};

struct open_component {
    std::string name;
    int line;
};

bool is_item(const std::string& name) { return name == "VEVENT" || name == "VTODO"; }

// A property of a VEVENT or VTODO itself (not of an alarm inside it) taken into `event`.
void take_property(const content_line& p, bool todo, incoming_event& event)
{
    // A property that comes twice replaces the earlier text.
    if (p.name == "SUMMARY")
        event.summary = unescaped(p.value);
    else if (p.name == "DESCRIPTION")
        event.description = unescaped(p.value);
    else if (p.name == "X-QUILLMAR-COMPANY")
        event.company = unescaped(p.value);
    else if ((p.name == "DTSTART" && (event.date_name.empty() || !todo)) ||
             (p.name == "DUE" && todo)) {
        // For a VTODO, DUE wins in either order: it overwrites a DTSTART already taken, and a
        // DTSTART after it is ignored because date_name is set.
        event.date = p.value;
        event.date_name = p.name;
    } else if (p.name == "RRULE" || p.name == "RDATE")
        event.problems.push_back(p.name + " (line " + std::to_string(p.line) +
                                 ") not brought in: an event is one day, its first");
}
}  // namespace

read_result read_calendar(text_lines& in, const event_sink& take)
{
    unfolder lines(in);
    std::vector<open_component> open;
    std::optional<incoming_event> event;
    bool todo = false;
    int items = 0;
    auto failed = [](int line, std::string why) { return read_result{std::move(why), line}; };
    std::string text;
    int line = 0;
    while (lines.next(text, line)) {
        if (text.find_first_not_of(" \t") == std::string::npos)
            continue;
        content_line p;
        if (!parse_line(text, line, p))
            return failed(line, "no iCalendar content line (NAME:value) here");
        // Upper case is for matching component names only; take_property gets the value as
        // written.
        std::string value = upper_ascii(p.value);
        if (p.name == "BEGIN") {
            if (open.empty() && value != "VCALENDAR")
                return failed(line, "no iCalendar file: BEGIN:VCALENDAR is missing");
            // A VEVENT of its own, not one inside another item.
            if (is_item(value) && open.size() == 1) {
                // Numbers run across all calendars of the file and count only items directly
                // inside one.
                event = incoming_event{line, ++items, "", "", "", "", "", {}};
                todo = value == "VTODO";
            }
            open.push_back({value, line});
        } else if (p.name == "END") {
            // An END must name the innermost open component, so components cannot overlap.
            if (open.empty() || open.back().name != value)
                return failed(line, "END:" + value + (open.empty() ? " outside a calendar"
                                                                   : " inside " + open.back().name +
                                                                         " (line " +
                                                                         std::to_string(
                                                                             open.back().line) +
                                                                         ")"));
            open.pop_back();
            // Depth 1 after the pop means the item itself has closed; the end of an alarm leaves
            // 2. A time zone also returns to 1, but then no event is held.
            if (event && open.size() == 1) {
                take(std::move(*event));
                event.reset();
            }
        } else if (open.empty()) {
            return failed(line, "text outside a calendar");
        } else if (event && open.size() == 2) {
            // Reached at depth 2 only, so an alarm's DESCRIPTION does not replace the event's.
            take_property(p, todo, *event);
        }
    }
    // next() gives false at an error as well as at the end. This check comes first, or a failed
    // read would be reported as a missing END.
    if (!lines.error().empty())
        return failed(lines.error_line(), lines.error());
    if (!open.empty())
        return failed(open.back().line, open.back().name + " has no END:" + open.back().name);
    return {};
}

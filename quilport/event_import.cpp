/*
 * Turns calendar items into blank-padded event records and merges them with a family's events, all
 * in memory. A company_index is built from the contacts first, then prepare_event makes one record
 * per item, and plan_event_import joins the kept records to the existing ones. Text becomes code
 * page bytes before it is matched or cut, so lengths count bytes as stored. An item that cannot be
 * used stays in the flow with `keep` false, so that its problems still reach the plan's reports.
 */
#include "quilport/event_import.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <unordered_set>

#include "core/company_order.h"
#include "core/dates.h"
#include "quilport/contact_values.h"
#include "quilport/text_codec.h"

namespace {
// The last byte of the field is left for the terminating NUL that put() writes.
constexpr std::size_t comment_chars = sizeof(e::comment) - 1;

// `company_field` must be padded to company_chars already. Stored companies and looked-up text
// both pass through here, which is what makes their keys comparable.
std::string key_of(const std::string& company_field)
{
    std::string key(company_chars, ' ');
    company_key(company_field.c_str(), key.data());
    return key;
}

// `bytes` blank-padded to `chars`.
std::string padded(std::string bytes, std::size_t chars)
{
    bytes.resize(chars, ' ');
    return bytes;
}

// `blanks` applies to the front alone; at the end only spaces go. ": call back-" with " \t:;,-"
// gives "call back-".
std::string trimmed(const std::string& bytes, const char* blanks = " ")
{
    std::size_t first = bytes.find_first_not_of(blanks);
    if (first == std::string::npos)
        return "";
    return bytes.substr(first, bytes.find_last_not_of(' ') + 1 - first);
}

// UTF-8 text as code page bytes on one line, each fold named in `problems`.
std::string stored_text(std::string text, const char* what, std::vector<std::string>& problems)
{
    // Each line break character becomes one space, so a CR LF pair leaves two.
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::replace(text.begin(), text.end(), '\r', ' ');
    std::vector<std::string> folds;
    std::string bytes = utf8_to_code_page(text, folds);
    std::string list;
    for (const std::string& fold : folds)
        list += (list.empty() ? "" : ", ") + fold;
    if (!list.empty())
        problems.push_back(std::string(what) + ": characters the code page lacks were folded: " +
                           list);
    return bytes;
}

// `bytes` cut to `chars`, the cut reported.
std::string fitted(const std::string& bytes, std::size_t chars, const char* what,
                   std::vector<std::string>& problems)
{
    // Text that fits is returned as it is, not padded; the caller pads it where the full width
    // matters.
    if (bytes.size() <= chars)
        return bytes;
    std::string kept = bytes.substr(0, chars);
    problems.push_back(std::string(what) + " cut to " + std::to_string(chars) +
                       " characters: \"" + code_page_to_utf8(trimmed(kept)) + "\"");
    return kept;
}

// On success `date` holds the record's date text, for which the caller provides 13 bytes. On
// failure the reason is in `problems`.
bool date_of(const incoming_event& in, char* date, std::vector<std::string>& problems)
{
    if (in.date_name.empty()) {
        problems.push_back("no DTSTART or DUE: left out");
        return false;
    }
    // 20260315, 20260315T090000, 20260315T090000Z: the day as written.
    std::string day = trimmed(in.date).substr(0, 8);
    // The size is tested too because all_of is true of an empty string.
    bool digits = day.size() == 8 && std::all_of(day.begin(), day.end(), [](char ch) {
                      return std::isdigit(static_cast<unsigned char>(ch));
                  });
    if (digits && date_text(day, date))
        return true;
    problems.push_back(in.date_name + " \"" + trimmed(in.date) +
                       "\" is no date from 1994 to 2093: left out");
    return false;
}

// The company field and the comment's text (code page bytes) of the item, or false.
bool company_and_comment(const incoming_event& in, const company_index& companies,
                         std::string& company, std::string& comment,
                         std::vector<std::string>& problems)
{
    std::string summary = trimmed(stored_text(in.summary, "SUMMARY", problems), " \t");
    std::size_t matched = 0;
    if (std::string own = trimmed(stored_text(in.company, "X-QUILLMAR-COMPANY", problems));
        !own.empty()) {
        company = padded(fitted(own, company_chars, "X-QUILLMAR-COMPANY", problems), company_chars);
        // An index of this one company serves to measure how much of the SUMMARY names it; the
        // field returned is not needed. Without a match `matched` stays 0 and the whole SUMMARY is
        // the comment. With "Acme" and "Acme: call back", `matched` is 4 and ": call back" is
        // trimmed to "call back".
        company_index(company).company_at_start(summary, matched);
    } else {
        company = companies.company_at_start(summary, matched);
        if (company.empty()) {
            problems.push_back("SUMMARY \"" + code_page_to_utf8(summary) +
                               "\" begins with no company of the family: left out");
            return false;
        }
    }
    // What follows the company: "Acme: call back" is the comment "call back".
    comment = trimmed(summary.substr(std::min(matched, summary.size())), " \t:;,-");
    if (comment.empty()) {
        // This program's own events keep their comment's leading blanks in DESCRIPTION.
        comment = stored_text(in.description, "DESCRIPTION", problems);
        // For an all-blank DESCRIPTION find_last_not_of gives npos, and npos + 1 wraps to 0, so
        // the comment is empty.
        comment = in.company.empty() ? trimmed(comment)
                                     : comment.substr(0, comment.find_last_not_of(' ') + 1);
    }
    return true;
}

// `field` must have room for chars + 1 bytes. Longer input is cut here without a report, so
// fitted() comes first where a cut should be told.
void put(char* field, std::size_t chars, const std::string& bytes)
{
    std::memset(field, ' ', chars);
    std::memcpy(field, bytes.data(), std::min(bytes.size(), chars));
    field[chars] = '\0';
}

// The bytes of the whole record, terminators included, so two events are the same only if they
// match exactly, capitals and small letters too.
std::string identity(const e& ev) { return std::string(reinterpret_cast<const char*>(&ev), sizeof ev); }
}  // namespace

company_index::company_index(const std::vector<profile>& contacts)
{
    // The length is given so that the full field is taken, trailing blanks and all.
    for (const profile& rec : contacts)
        add(std::string(rec.company, company_chars));
}

company_index::company_index(const std::string& company_field) { add(company_field); }

// A blank company is not indexed, so no contact can be matched by blanks alone.
void company_index::add(const std::string& field)
{
    if (!trimmed(field).empty())
        by_key_.emplace(key_of(field), field);  // the first of companies alike in case
}

// `matched` is written only on a hit, so a caller that uses it after a miss must set it
// beforehand.
std::string company_index::company_at_start(const std::string& text, std::size_t& matched) const
{
    const std::string key = key_of(padded(text.substr(0, company_chars), company_chars));
    // Going from long to short makes the longest company win: with "Acme" and "Acme Tools"
    // indexed, "Acme Tools: call" stops at length 10, before 4 is tried.
    for (std::size_t length = std::min(text.size(), company_chars); length > 0; --length) {
        // A prefix that ends inside a word is passed over: "Acmeville" does not match "Acme",
        // because "v" follows.
        if (length < text.size() && std::isalnum(static_cast<unsigned char>(text[length])))
            continue;
        auto found = by_key_.find(padded(key.substr(0, length), company_chars));
        if (found != by_key_.end()) {
            matched = length;
            return found->second;
        }
    }
    return "";
}

// The date is worked out first, and an item without a usable one is left out before its company
// and comment are looked at, so problems in those go unreported.
prepared_event prepare_event(const incoming_event& in, const company_index& companies)
{
    prepared_event out{in.line, in.number, {}, false, in.problems};
    // Blanks go over the whole record, so that any byte put() does not set has a fixed value;
    // identity() compares those bytes as well.
    std::memset(&out.rec, ' ', sizeof out.rec);
    char date[13];
    std::string company, comment;
    if (!date_of(in, date, out.problems) ||
        !company_and_comment(in, companies, company, comment, out.problems))
        return out;
    put(out.rec.date, sizeof out.rec.date - 1, std::string(date, 12));
    put(out.rec.company, company_chars, company);
    put(out.rec.comment, comment_chars, fitted(comment, comment_chars, "comment", out.problems));
    out.keep = true;
    return out;
}

// `existing` must be in date order already, since std::merge needs both of its inputs sorted.
event_plan plan_event_import(const std::vector<e>& existing,
                             const std::vector<prepared_event>& incoming,
                             const std::string& source)
{
    event_plan plan;
    // Filled from `existing` alone: two identical events within one import do not count as
    // duplicates of each other.
    std::unordered_set<std::string> in_family;
    for (const e& ev : existing)
        in_family.insert(identity(ev));
    std::vector<e> added;
    for (const prepared_event& in : incoming) {
        std::vector<std::string> problems = in.problems;
        if (in.keep && in_family.count(identity(in.rec)) != 0)
            problems.push_back("already in the family: skipped");
        else if (in.keep)
            added.push_back(in.rec);
        // A kept event is reported as well when it has problems, such as a folded character or a
        // cut comment.
        for (const std::string& problem : problems)
            plan.reports.push_back(source + ":" + std::to_string(in.line) + ": event " +
                                   std::to_string(in.number) + ": " + problem);
    }
    auto earlier = [](const e& a, const e& b) { return cmp_date(a.date, b.date) < 0; };
    // The stable sort keeps events of one date in the order they came in.
    std::stable_sort(added.begin(), added.end(), earlier);
    plan.added = added.size();
    plan.records.reserve(existing.size() + added.size());
    // On a tie merge takes the family's event first: a new event goes after those of its date.
    std::merge(existing.begin(), existing.end(), added.begin(), added.end(),
               std::back_inserter(plan.records), earlier);
    return plan;
}

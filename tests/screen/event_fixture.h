// A data family whose event file a test writes and reads back. Events are named by a label in
// their comment and written as "MM/DD/YY label", so a file reads as a list of such lines.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/dates.h"
#include "core/records.h"
#include "quillmar/store/family_files.h"
#include "tests/screen/screen_fixture.h"

// An event of `company` dated `date` ("MM/DD/YY"), weekday added, with `label` as its comment.
inline e make_event(const std::string& date, const std::string& label,
                    const std::string& company = "Acme Tools")
{
    e rec;
    std::memset(&rec, ' ', sizeof rec);
    std::memcpy(rec.date, date.data(), std::min<std::size_t>(date.size(), 8));
    rec.date[8] = '\0';
    cat_day(rec.date);
    std::memcpy(rec.company, company.data(), std::min(company.size(), sizeof rec.company - 1));
    rec.company[sizeof rec.company - 1] = '\0';
    std::memcpy(rec.comment, label.data(), std::min(label.size(), sizeof rec.comment - 1));
    rec.comment[sizeof rec.comment - 1] = '\0';
    return rec;
}

// "MM/DD/YY label" -> the event.
inline e make_event(const std::string& line)
{
    return make_event(line.substr(0, 8), line.substr(9));
}

// "MM/DD/YY label" of an event.
inline std::string line_of(const e& rec)
{
    std::string label(rec.comment, sizeof rec.comment - 1);
    label.erase(label.find_last_not_of(' ') + 1);
    return std::string(rec.date, 8) + " " + label;
}

inline std::string bytes_of(const std::vector<e>& recs)
{
    return {reinterpret_cast<const char*>(recs.data()), recs.size() * sizeof(e)};
}

class event_family : public screen_test {
protected:
    void SetUp() override
    {
        screen_test::SetUp();
        drive.make_default_layout();
        std::strcpy(family, "contacts");
    }

    // Writes the event file (then `tail`, the partial record of a damaged file) and counts it as
    // the start-up does.
    void given(const std::vector<std::string>& lines, const std::string& tail = "")
    {
        std::vector<e> recs;
        for (const std::string& line : lines)
            recs.push_back(make_event(line));
        given_records(recs, tail);
    }
    void given_records(const std::vector<e>& recs, const std::string& tail = "")
    {
        drive.write(event_path, bytes_of(recs) + tail);
        make_file_names();
    }

    std::string file_bytes() const { return drive.read(event_path); }

    // The whole records of the event file, as lines.
    std::vector<std::string> stored() const
    {
        std::string bytes = file_bytes();
        std::vector<std::string> lines;
        for (std::size_t at = 0; at + sizeof(e) <= bytes.size(); at += sizeof(e)) {
            e rec;
            std::memcpy(&rec, bytes.data() + at, sizeof rec);
            lines.push_back(line_of(rec));
        }
        return lines;
    }

    static constexpr const char* event_path = "quillmar/data/contacts.evn";
    static constexpr const char* scratch_path = "quillmar/data/temp.tmp";
};

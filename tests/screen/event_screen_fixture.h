// A family of contacts and events for the event screens, and readers for the windows they open:
// the 60-column list window, the 68-column event form, the red notice box and the pick list.
#pragma once

#include <algorithm>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/records.h"
#include "platform/headless.h"
#include "platform/video.h"
#include "pop/pop.h"
#include "quillmar/state.h"
#include "quillmar/store/contact_store.h"
#include "quillmar/store/family_files.h"
#include "tests/screen/contact_builder.h"
#include "tests/screen/event_fixture.h"

// Character codes of the keys the scripts use.
inline constexpr int esc = 27, enter = 13, tab = 9, backspace = 8;

// A key script: character codes, and 0 followed by the scan code of an extended key.
using strokes = std::vector<int>;

inline strokes typed(const std::string& text) { return {text.begin(), text.end()}; }

inline strokes operator+(strokes a, const strokes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// An event of `company`, as event_fixture.h makes them.
inline e event_of(const std::string& company, const std::string& date, const std::string& label)
{
    return make_event(date, label, company);
}

inline std::string trimmed(std::string text)
{
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// A window by the screen position of its text area's first cell; (col, row) are 1-based inside
// the text area, as the screens place their texts.
struct window_at {
    int left, top;
    std::string text(int col, int row, int length) const
    {
        return screen_text(left + col - 1, top + row - 1, length);
    }
    int attr(int col, int row) const { return cell_attr(left + col - 1, top + row - 1); }
};

inline constexpr window_at list_window{10, 4};     // event lists, view contact, call screen
inline constexpr window_at form_window{6, 10};     // add and edit event
inline constexpr window_at notice_window{27, 13};  // "Company not in database!"
inline constexpr window_at pick_window{20, 9};     // the company pick list

// What the five slots of an event list show: "MM/DD/YY label" per slot ("" for a blank slot),
// and which slot has its date in white.
struct slots_shown {
    std::vector<std::string> lines;
    int white = 0;
    bool operator==(const slots_shown&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const slots_shown& s)
{
    out << "white slot " << s.white << ":";
    for (const std::string& line : s.lines)
        out << " [" << line << "]";
    return out;
}

class event_screens : public event_family {
protected:
    // Writes the contact and event files, counts them as the start-up does, and builds the
    // company list as the main menu does before every screen.
    void given_family(const std::vector<profile>& contacts, const std::vector<e>& evs)
    {
        drive.write(contact_path, contact_bytes_of(contacts));
        drive.write(event_path, bytes_of(evs));
        make_file_names();
        list_companies();
    }

    // Adds keys to the script.
    void press(const strokes& codes)
    {
        for (std::size_t i = 0; i < codes.size(); ++i) {
            if (codes[i] == 0 && i + 1 < codes.size())
                keys.ext(codes[++i]);
            else
                keys.key(codes[i]);
        }
    }

    // A new script for the next row of a table, with no window left from the row before.
    void fresh_keys()
    {
        while (pop_num > 0)
            clear_pop();
        keys = headless_backend{};
    }

    static std::string contact_bytes_of(const std::vector<profile>& recs)
    {
        return {reinterpret_cast<const char*>(recs.data()), recs.size() * sizeof(profile)};
    }
    std::string contact_bytes() const { return drive.read(contact_path); }

    std::vector<e> stored_events() const
    {
        std::string bytes = file_bytes();
        std::vector<e> recs(bytes.size() / sizeof(e));
        std::memcpy(recs.data(), bytes.data(), recs.size() * sizeof(e));
        return recs;
    }

    // The slots as drawn now: dates from column 2 of each slot's first row, labels from its
    // second row. A slot counts as blank when its three rows hold only blanks.
    static slots_shown shown_slots()
    {
        slots_shown shown;
        for (int slot = 1; slot <= 5; ++slot) {
            int row = 3 * slot + 1;
            std::string date = list_window.text(2, row, 8);
            std::string label = trimmed(list_window.text(2, row + 1, 58));
            if (trimmed(list_window.text(1, row, 60)).empty() && label.empty()) {
                shown.lines.push_back("");
                continue;
            }
            shown.lines.push_back(date + " " + label);
            int attr = list_window.attr(2, row);
            if (attr == 0x7F) {
                EXPECT_EQ(shown.white, 0) << "two slots in white";
                shown.white = slot;
            } else {
                EXPECT_EQ(attr, 0x74) << "slot " << slot << ": dates not current are red";
            }
        }
        return shown;
    }

    // The slots with a yellow rule in their third row.
    static std::vector<int> slots_with_rule()
    {
        std::vector<int> ruled;
        for (int slot = 1; slot <= 5; ++slot)
            if (list_window.text(1, 3 * slot + 3, 60) == std::string(60, '\xC4'))
                ruled.push_back(slot);
        return ruled;
    }

    // The counter at (2, 18) of the list window, without its trailing blanks.
    static std::string counter() { return trimmed(list_window.text(2, 18, 12)); }

    static constexpr const char* contact_path = "quillmar/data/contacts.dat";
};

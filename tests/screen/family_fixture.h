// Data families on a private drive: the data directory c:\quillmar\data\ with files made by
// name, the current family "contacts" counted as start-up counts it, and what the directory
// holds afterwards.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "quillmar/families/family_list.h"
#include "quillmar/state.h"
#include "quillmar/store/family_files.h"
#include "tests/screen/other_copy.h"
#include "tests/screen/screen_fixture.h"

// One record of the families file: the name blank-padded to 49 characters, CR LF.
inline std::string family_record(const std::string& name)
{
    std::string padded = name;
    padded.resize(family_name_cells, ' ');
    return padded + "\r\n";
}

inline std::string family_records(const std::vector<std::string>& names)
{
    std::string bytes;
    for (const std::string& name : names)
        bytes += family_record(name);
    return bytes;
}

// Where the program stands in its family: the counts and current numbers of contacts and events.
struct family_position {
    uint32_t total, current;
    int new_data_file;
    uint32_t event_total, event_current;
    int new_event_file;
    bool operator==(const family_position&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const family_position& at)
{
    return out << "contact " << at.current << "/" << at.total << " (new " << at.new_data_file
               << "), event " << at.event_current << "/" << at.event_total << " (new "
               << at.new_event_file << ")";
}

inline family_position position_now()
{
    return {total, current, new_data_file, event_total, event_current, new_event_file};
}

// A family without contacts or events, at record 1 of each.
inline constexpr family_position empty_family{0, 1, 1, 0, 1, 1};

class family_test : public screen_test {
protected:
    void SetUp() override
    {
        screen_test::SetUp();
        drive.make_default_layout();
        std::strcpy(family, "contacts");
        make_file_names();
    }

    static std::string in_data(const std::string& name) { return "quillmar/data/" + name; }

    // Files of the data directory, named as the host spells them, with the given bytes.
    void given_files(const std::vector<std::string>& names, const std::string& bytes = "")
    {
        for (const std::string& name : names)
            drive.write(in_data(name), bytes);
    }
    // A .dat file for each name: families without events.
    void given_families(const std::vector<std::string>& names)
    {
        for (const std::string& name : names)
            drive.write(in_data(name + ".dat"), "");
    }

    // Every name in the data directory (files, links and directories alike).
    std::set<std::string> data_entries() const
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(drive.path("quillmar/data")))
            names.insert(entry.path().filename().string());
        return names;
    }
    // The data directory less the scratch and list files the family screens write.
    std::set<std::string> family_files() const
    {
        std::set<std::string> names = data_entries();
        for (const char* scratch : {"families", "families.tmp", "temp.tmp"})
            names.erase(scratch);
        return names;
    }

    std::string families_bytes() const { return drive.read(in_data("families")); }
};

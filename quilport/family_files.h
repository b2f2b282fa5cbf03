// The files of one data family, as quilport reads and writes them.
#pragma once

#include <string>
#include <vector>

#include "core/records.h"

struct family_paths {
    std::string data_dir;  // DOS path with its closing separator
    std::string family;

    std::string contacts() const { return data_dir + family + ".dat"; }
    std::string list() const { return data_dir + family + ".lst"; }
    std::string backup() const { return data_dir + family + ".bkc"; }
    std::string events() const { return data_dir + family + ".evn"; }
    std::string scratch() const { return data_dir + "temp.tmp"; }
};

// The data directory with a closing separator.
std::string with_separator(std::string dir);

// Every whole record of the family's contact or event file, each with its terminators put
// back; none when the file is missing.
std::vector<profile> read_contacts(const family_paths& paths);
std::vector<e> read_events(const family_paths& paths);

// Writes the company name list of `records`; false when it could not be written.
bool write_list(const family_paths& paths, const std::vector<profile>& records);

// Held while an import changes the family's files.
class family_lock {
public:
    // Takes the lock; when another program holds the family, held() is false and why() says so.
    explicit family_lock(const family_paths& paths);
    bool held() const { return held_; }
    const std::string& why() const { return why_; }

private:
    bool held_ = false;
    std::string why_;
};

// The files of one data family, as quilport reads and writes them.
#pragma once

#include <string>
#include <vector>

#include "core/records.h"
#include "platform/dos_file.h"
#include "platform/file_lock.h"

struct family_paths {
    std::string data_dir;  // DOS path with its closing separator
    std::string family;

    std::string contacts() const { return data_dir + family + ".dat"; }
    std::string list() const { return data_dir + family + ".lst"; }
    std::string backup() const { return data_dir + family + ".bkc"; }
    std::string events() const { return data_dir + family + ".evn"; }
    std::string event_backup() const { return data_dir + family + ".bke"; }
    std::string sync_state() const { return data_dir + family + ".syn"; }
};

// The data directory with a closing separator.
std::string with_separator(std::string dir);

// Every whole record of the family's contact or event file, each with its terminators put
// back; none when the file is missing. False, with none, when the file is there but could not
// be read whole (no permission, a failing disk): that is no empty family.
bool read_contacts(const family_paths& paths, std::vector<profile>& records);
bool read_events(const family_paths& paths, std::vector<e>& records);

// The family's contact file read through from its start, a block of records at a time, as often
// as it is rewound, so an import need not hold it whole. A missing file holds no records.
class contact_reader {
public:
    // False when the file is there but cannot be read (no permission, a directory in its place):
    // that is no empty family.
    bool open(const family_paths& paths);
    // Whole records in the file.
    std::size_t count() const { return count_; }
    // The next record, its strings terminated; null at the end or when it could not be read.
    const profile* next();
    // Back to the first record.
    void rewind();
    // The bytes after the last whole record, which a damaged file keeps at its end.
    bool read_tail(std::string& tail);

private:
    dos_file file_;
    std::size_t count_ = 0, read_ = 0;  // records in the file; records read into the block so far
    long length_ = 0;
    std::vector<profile> block_;
    std::size_t at_ = 0;  // the next record's index in block_
};

// Writes the company name list of `companies`, in their order, in one replacement; false when it
// could not be written.
bool write_list(const family_paths& paths, const std::vector<const char*>& companies);

// The backup is the family's file as it was, made before the file is replaced; false when it
// could not be made.
bool back_up(const std::string& file, const std::string& backup);

// The family's contact file or event file replaced by `records` in one rename (a contact file
// keeps the bytes after its last whole record, which a damaged file has at its end); false, with
// the old file as it was, when it could not be written.
bool write_contacts(const family_paths& paths, const std::vector<profile>& records);
bool write_events(const family_paths& paths, const std::vector<e>& records);

// Writes the company name list of `records`, as write_list of their companies does.
bool write_list(const family_paths& paths, const std::vector<profile>& records);

// The family's lock, held while an import changes its files, as the contact manager holds it for
// as long as it runs: one program per family. Taking it also settles what a crash left of a
// change (a rename cut short, half-made replacements).
class family_lock {
public:
    // With `take` false nothing is taken and held() is true: a reader needs no lock.
    family_lock(const family_paths& paths, bool take);
    bool held() const { return held_; }
    // Why the import must not go on, when held() is false.
    const std::string& why() const { return why_; }

private:
    file_lock lock_;
    bool held_ = false;
    std::string why_;
};

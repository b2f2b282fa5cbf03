#include "quilport/family_files.h"

#include <cctype>
#include <cerrno>

#include "core/company_order.h"
#include "core/family_guard.h"
#include "core/record_file.h"
#include "platform/files.h"

namespace {
// A file that is not there holds no records; one that is there but cannot be read whole is no
// empty family, and says so.
template <typename Record>
bool read_all(const std::string& name, std::vector<Record>& records)
{
    records.clear();
    dos_file file(name, "rb");
    if (!file.is_open())
        return file.error() == ENOENT;
    // A directory opens for reading too, and may be shorter than one record.
    if (dos_is_dir(name))
        return false;
    records.resize(static_cast<std::size_t>(file.length()) / sizeof(Record));
    std::size_t bytes = records.size() * sizeof(Record);
    if (file.read(records.data(), bytes) != bytes) {
        records.clear();
        return false;
    }
    return true;
}
}  // namespace

std::string with_separator(std::string dir)
{
    if (!dir.empty() && dir.back() != '\\' && dir.back() != '/')
        dir +=
            dir.find('/') != std::string::npos && dir.find('\\') == std::string::npos ? '/' : '\\';
    return dir;
}

bool read_contacts(const family_paths& paths, std::vector<profile>& records)
{
    bool whole = read_all(paths.contacts(), records);
    for (profile& rec : records)
        terminate_strings(rec);
    return whole;
}

bool read_events(const family_paths& paths, std::vector<e>& records)
{
    bool whole = read_all(paths.events(), records);
    for (e& ev : records) {
        ev.date[12] = ev.company[49] = ev.comment[58] = '\0';
    }
    return whole;
}

std::string contact_file_bytes(const family_paths& paths, const std::vector<profile>& records)
{
    std::string bytes(reinterpret_cast<const char*>(records.data()),
                      records.size() * sizeof(profile));
    dos_file old_file(paths.contacts(), "rb");
    long length = old_file.is_open() ? old_file.length() : 0;
    std::string tail(static_cast<std::size_t>(length % static_cast<long>(sizeof(profile))), '\0');
    if (!tail.empty() && old_file.seek(length - static_cast<long>(tail.size())))
        tail.resize(old_file.read(tail.data(), tail.size()));
    return bytes + tail;
}

bool back_up(const std::string& file, const std::string& backup)
{
    unsigned mode = dos_file_mode(file);
    return copy_over(file, backup, mode != 0 ? mode : dos_new_file_bits);
}

bool write_contacts(const family_paths& paths, const std::vector<profile>& records)
{
    std::string bytes = contact_file_bytes(paths, records);
    return replace_file(paths.contacts(), bytes.data(), bytes.size());
}

bool write_events(const family_paths& paths, const std::vector<e>& records)
{
    // A family's first event file is made like its contact file, as private as the contacts.
    std::string contacts = host_path(paths.contacts());
    return replace_file(paths.events(), records.data(), records.size() * sizeof(e),
                        dos_exists(paths.events()) || !dos_exists(contacts) ? "" : contacts);
}

bool write_list(const family_paths& paths, const std::vector<profile>& records)
{
    std::string lines(records.size() * list_line_size, ' ');
    for (std::size_t i = 0; i < records.size(); ++i)
        make_list_line(records[i].company, lines.data() + i * list_line_size);
    // The program's own file, as private as the contacts it names.
    std::string contacts = host_path(paths.contacts());
    return replace_own_file(paths.list(), lines.data(), lines.size(),
                            dos_exists(contacts) ? contacts : "");
}

family_lock::family_lock(const family_paths& paths, bool take)
{
    if (!take) {
        held_ = true;
        return;
    }
    // The lock's name is built in a buffer of the contact manager's, which takes a data
    // directory as long as its setting and a good deal more, but not any length.
    if (paths.data_dir.size() > 90) {
        why_ = "the data directory's name is longer than 90 characters";
        return;
    }
    const char* dir = paths.data_dir.c_str();
    const char* name = paths.family.c_str();
    switch (lock_family(lock_, dir, name)) {
    case lock_state::in_use:
        why_ = "family " + paths.family +
               " is in use by quillmar.exe (or another program "
               "working on it); end that program first";
        return;
    case lock_state::read_only:
        why_ = "the files of family " + paths.family + " cannot be written by this user";
        return;
    case lock_state::foreign:
        why_ = "the lock file of family " + paths.family + " belongs to " + lock_.owner() +
               "; it is left alone";
        return;
    case lock_state::none:  // something that is no lock file in its place: a link, a directory
        why_ = "the lock file of family " + paths.family + " cannot be used";
        return;
    default:  // held, or a file system without locks, where the contact manager goes on too
        break;
    }
    // The replacement renames, which needs only the directory's permission: a family file the
    // user made read-only is left alone, as the contact manager leaves it.
    for (const std::string& file : {paths.contacts(), paths.events()}) {
        if (dos_exists(file) && !dos_writable(file)) {
            why_ = "the files of family " + paths.family + " cannot be written by this user";
            return;
        }
    }
    const journal_result journal = settle_family(dir, name);
    if (journal.outcome == journal_outcome::failed) {
        why_ =
            "a rename in family " + paths.family + " that a crash cut short could not be finished";
        return;
    }
    if (journal.outcome == journal_outcome::foreign) {
        why_ = "the rename journal of family " + paths.family + " belongs to " + journal.owner +
               ", and is left alone";
        return;
    }
    held_ = true;
}

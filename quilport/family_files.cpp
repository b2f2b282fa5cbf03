#include "quilport/family_files.h"

#include <algorithm>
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

bool contact_reader::open(const family_paths& paths)
{
    if (!file_.open(paths.contacts(), "rb"))
        return file_.error() == ENOENT;
    // A directory opens for reading too, and may be shorter than one record.
    if (dos_is_dir(paths.contacts()))
        return false;
    length_ = file_.length();
    count_ = static_cast<std::size_t>(length_) / sizeof(profile);
    rewind();
    return true;
}

const profile* contact_reader::next()
{
    if (at_ == block_.size()) {
        // A block of 608 records is 256 KiB: few reads, and little memory beside the family.
        const std::size_t want = std::min<std::size_t>(608, count_ - read_);
        block_.resize(want);
        at_ = 0;
        if (want == 0 ||
            file_.read(block_.data(), want * sizeof(profile)) != want * sizeof(profile)) {
            block_.clear();
            read_ = count_;
            return nullptr;
        }
        read_ += want;
        for (profile& rec : block_)
            terminate_strings(rec);
    }
    return &block_[at_++];
}

void contact_reader::rewind()
{
    block_.clear();
    at_ = read_ = 0;
    if (file_.is_open())
        file_.seek(0);
}

bool contact_reader::read_tail(std::string& tail)
{
    tail.assign(static_cast<std::size_t>(length_ - static_cast<long>(count_ * sizeof(profile))),
                '\0');
    return tail.empty() || (file_.seek(static_cast<long>(count_ * sizeof(profile))) &&
                            file_.read(tail.data(), tail.size()) == tail.size());
}

bool write_list(const family_paths& paths, const std::vector<const char*>& companies)
{
    const auto lines = [&companies](block_writer& out) {
        char line[list_line_size];
        for (const char* company : companies) {
            make_list_line(company, line);
            if (!out.put(line, sizeof line))
                return false;
        }
        return true;
    };
    // The program's own file, as private as the contacts it names.
    std::string contacts = host_path(paths.contacts());
    return replace_own_file_by(paths.list(), lines, dos_exists(contacts) ? contacts : "",
                               static_cast<long>(companies.size() * list_line_size));
}

bool back_up(const std::string& file, const std::string& backup)
{
    unsigned mode = dos_file_mode(file);
    return copy_over(file, backup, mode != 0 ? mode : dos_new_file_bits);
}

bool write_contacts(const family_paths& paths, const std::vector<profile>& records)
{
    contact_reader old_file;
    std::string tail;
    if (!old_file.open(paths) || !old_file.read_tail(tail))
        return false;
    const auto bytes = [&](block_writer& out) {
        return out.put(records.data(), records.size() * sizeof(profile)) &&
               out.put(tail.data(), tail.size());
    };
    return replace_file_by(paths.contacts(), bytes, "",
                           static_cast<long>(records.size() * sizeof(profile) + tail.size()));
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
    std::vector<const char*> companies;
    companies.reserve(records.size());
    for (const profile& rec : records)
        companies.push_back(rec.company);
    return write_list(paths, companies);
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

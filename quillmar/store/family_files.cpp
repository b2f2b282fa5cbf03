#include "quillmar/store/family_files.h"

#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

#include "core/family_guard.h"
#include "core/record_file.h"
#include "core/records.h"
#include "core/settings_slots.h"
#include "core/text.h"
#include "platform/console.h"
#include "platform/family_dir.h"
#include "platform/fault.h"
#include "platform/file_lock.h"
#include "platform/files.h"
#include "pop/pop.h"
#include "quillmar/state.h"
#include "quillmar/store/contact_store.h"

namespace {
constexpr long contact_size = sizeof(profile);
constexpr long event_size = sizeof(e);

// Counts the whole records of a file; a partial record at its end does not count.
uint32_t count_records(const char* name, long record_size, int& empty_flag)
{
    empty_flag = 0;
    dos_file file;
    if (!file.open(name, "rb")) {
        empty_flag = 1;
        return 0;
    }
    auto count = static_cast<uint32_t>(file.length() / record_size);
    if (count == 0)
        empty_flag = 1;
    return count;
}

// The backup is the copy the last whole pass made, of the contact file as it stands: nothing
// changed it since, neither this run (its count) nor anything else (its stamp). A copy of it as
// it stands that could not take the backup's name counts too: it was reported, and trying again
// at every key would bring its window back after every answer.
bool backup_is_current()
{
    const dos_stamp source = dos_file_stamp(data_file);
    if (backup_refused.made && backup_refused.source == source &&
        backup_refused.changes == contact_changes)
        return true;
    return backup_made_from.made &&
           backup_made_from == derived_stamp{true, source, dos_file_stamp(backup_contact_file),
                                             contact_changes, 0};
}

// Whether this user may change every file of the family that exists, and make new ones.
bool family_writable()
{
    for (const char* name : {data_file, event_file})
        if (dos_exists(name) && !dos_writable(name))
            return false;
    return !dos_exists(data_dir) || dos_writable(data_dir);
}
}  // namespace

void make_file_names()
{
    loaded_settings block = quillmar_block();
    // A damaged slot gives its shipped value; the start-up says so once (show_settings_notices).
    block.copy_valid(qm_slot::prog_dir, prog_dir, sizeof prog_dir);
    block.copy_valid(qm_slot::data_dir, data_dir, sizeof data_dir);
    for (char* name :
         {temp_file, list_file, backup_contact_file, backup_event_file, data_file, event_file})
        std::strcpy(name, data_dir);
    std::strcpy(help_file, prog_dir);
    data_dir[find_end(data_dir)] = '\0';
    prog_dir[find_end(prog_dir)] = '\0';

    str_add(temp_file, "temp.tmp");
    for (char* name : {lock_file, journal_file})
        std::strcpy(name, data_dir);
    for (char* name : {list_file, backup_contact_file, backup_event_file, data_file, event_file,
                       lock_file, journal_file})
        str_add(name, family);
    str_add(help_file, "quillmar.hlp");
    str_add(list_file, ".lst");
    str_add(backup_contact_file, ".bkc");
    str_add(backup_event_file, ".bke");
    str_add(data_file, ".dat");
    str_add(event_file, ".evn");
    str_add(lock_file, ".lck");
    str_add(journal_file, ".jnl");
    // made for another family's files
    list_made_from = backup_made_from = backup_refused = derived_stamp{};

    if (!dos_file(help_file, "r").is_open())
        emergency();
    total = find_total();
    event_total = find_event_total();
}

uint32_t find_total() { return count_records(data_file, contact_size, new_data_file); }
uint32_t find_event_total() { return count_records(event_file, event_size, new_event_file); }

void emergency()
{
    close_windows_and_end(0,
                          "ERROR!  Program directory is not set correctly.  Please run setup.\n\n");
}

bool family_changeable()
{
    if (family_read_only == 0)
        return true;
    report_fault(fault_device::disk, EACCES);
    return false;
}

void refresh_family_files()
{
    if (family_read_only == 1 || !dos_is_dir(data_dir))
        return;  // a missing data directory (or a file in its place) says so at the first change
    if (!backup_is_current()) {
        // Whatever a failure leaves is copied again at the next pass.
        backup_made_from = backup_refused = derived_stamp{};
        // The copy takes the backup's name once the menu is drawn, and counts as made then.
        const uint64_t changes = contact_changes;
        const std::string backup = backup_contact_file;
        copy_over_when_drawn(data_file, backup,
                             [changes, backup](bool took_name, const dos_stamp& copied) {
                                 if (took_name)
                                     backup_made_from = {true, copied, dos_file_stamp(backup),
                                                         changes, 0};
                                 else
                                     backup_refused = {true, copied, {}, changes, 0};
                             });
    }
    list_companies();
}

family_opening open_family(const char* name)
{
    char wanted[sizeof family];
    std::strncpy(wanted, name, sizeof wanted - 1);
    wanted[sizeof wanted - 1] = '\0';
    char dir[sizeof data_dir];
    quillmar_block().copy_valid(qm_slot::data_dir, dir, sizeof dir);
    dir[find_end(dir)] = '\0';
    dos_make_dirs(dir);  // as the install would have; a failure shows at the first change

    family_opening result;
    const std::string lock_name = family_file_name(dir, wanted, ".lck");
    lock_state lock = family_lock.state();
    if (family_lock.host_name() != host_path(lock_name) || lock != lock_state::held) {
        // The new lock first: a family held by another copy leaves this one as it was.
        file_lock next;
        lock = lock_family(next, dir, wanted);
        if (lock == lock_state::in_use)
            return result;
        family_lock = std::move(next);
    }
    result.opened = true;
    dos_hold_family_dir(dir);  // every later use of the family's files goes through it
    std::strcpy(family, wanted);
    make_file_names();
    result.no_locks = lock == lock_state::no_locks;
    // Where the lock file should be, something that cannot be one (a planted symlink, a
    // directory): unlocked, a second copy could change the family behind this one's back.
    result.lock_unusable = lock == lock_state::none && dos_is_dir(dir);
    if (lock == lock_state::foreign)
        result.lock_owner = family_lock.owner();
    result.read_only = lock == lock_state::read_only || lock == lock_state::foreign ||
                       result.lock_unusable || !family_writable();
    if (result.read_only)
        family_lock.release();  // a copy that cannot write must not keep out one that can
    family_read_only = result.read_only ? 1 : 0;
    list_stale = 1;
    if (!result.read_only)
        result.journal = settle_family(data_dir, family);
    if (result.journal.outcome == journal_outcome::foreign) {
        // Every rename would stop at that journal; nothing is changed beside it.
        result.read_only = true;
        family_read_only = 1;
        family_lock.release();
    }
    if (result.journal.outcome == journal_outcome::finished)
        event_total = find_event_total();
    return result;
}

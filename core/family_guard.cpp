#include "core/family_guard.h"

#include <cstring>

#include "core/text.h"
#include "platform/files.h"

std::string family_file_name(const char* data_dir, const char* family, const char* ending)
{
    char path[200];
    // strncpy adds no NUL when data_dir has 99 or more characters.
    std::strncpy(path, data_dir, 99);
    path[99] = '\0';
    str_add(path, family);
    str_add(path, ending);
    return path;
}

lock_state lock_family(file_lock& lock, const char* data_dir, const char* family)
{
    const std::string contacts = family_file_name(data_dir, family, ".dat");
    unsigned mode = dos_file_mode(contacts);
    return lock.take(family_file_name(data_dir, family, ".lck"), mode != 0 ? mode : 0644,
                     contacts);
}

journal_result settle_family(const char* data_dir, const char* family)
{
    // Scratch copies a crash left: this user's own only, by their names; another user's are
    // theirs, and a link of such a name is no copy.
    for (const char* ending : {".dat", ".evn", ".jnl", ".bkc", ".bke", ".lst"}) {
        std::string stem = family_file_name("", family, ending);
        for (const std::string& name : dos_own_files(data_dir, stem + ".qm-??????"))
            dos_remove_regular(data_dir, name);
    }
    return resolve_rename_journal(family_file_name(data_dir, family, ".jnl"),
                                  family_file_name(data_dir, family, ".dat"),
                                  family_file_name(data_dir, family, ".evn"));
}

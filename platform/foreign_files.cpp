#include "platform/foreign_files.h"

#include <cerrno>
#include <cstdint>
#include <mutex>
#include <set>
#include <utility>

#include <unistd.h>

#include "platform/fault.h"

bool kept_by_owner(const struct stat& entry, int error)
{
    return entry.st_uid != geteuid() && (error == EPERM || error == EACCES);
}

void report_foreign_file_once(const struct stat& entry)
{
    static std::mutex guard;
    static std::set<std::pair<uint64_t, uint64_t>> reported;
    {
        std::lock_guard<std::mutex> hold(guard);
        if (!reported.insert({entry.st_dev, entry.st_ino}).second)
            return;
    }
    // Retry could change nothing the user can reach from here: the answer only ends the run
    // (abort) or goes on without the file.
    report_fault(fault_device::disk, EPERM);
}

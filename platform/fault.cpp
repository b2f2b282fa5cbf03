#include "platform/fault.h"

#include <cerrno>

#include "platform/termination.h"

namespace {
fault_handler installed = nullptr;
int unasked_depth = 0;  // faults_unasked alive

// The nearest DOS critical-error codes, for handlers that look at them.
int dos_error_code(int error)
{
    switch (error) {
    case EROFS: return 0;  // write-protected disk
    case ENXIO:
    case ENODEV:
    case ENOENT:
    case ENOTDIR: return 2;  // drive not ready
    case ENOSPC:
    case EDQUOT: return 9;  // out of paper / no room: the closest "write fault"
    default: return 12;     // general failure
    }
}
}  // namespace

void install_fault_handler(fault_handler handler) { installed = handler; }

faults_unasked::faults_unasked() { ++unasked_depth; }
faults_unasked::~faults_unasked() { --unasked_depth; }

fault_answer report_fault(fault_device device, int error)
{
    if (installed == nullptr || unasked_depth > 0)
        return fault_answer::ignore;
    int ax = device == fault_device::printer ? 0x8000 : 0;
    int answer = installed(dos_error_code(error), ax, 0, 0);
    if (answer == static_cast<int>(fault_answer::abort))
        end_program(1);
    return answer == static_cast<int>(fault_answer::retry) ? fault_answer::retry
                                                           : fault_answer::ignore;
}

bool is_fault(int error, file_use use)
{
    switch (error) {
    case EIO:
    case EROFS:
    case ENOSPC:
    case EDQUOT:
    case ENXIO:
    case ENODEV:
    case ESTALE:
    case EFBIG: return true;
    case EINTR:
    case EEXIST:
        return false;  // a name taken already is an answer to the caller, who picks another
    case ENOENT:
    case ENOTDIR: return use == file_use::creating;
    default: return use != file_use::reading;  // EACCES, EPERM, EISDIR, ELOOP, ...
    }
}

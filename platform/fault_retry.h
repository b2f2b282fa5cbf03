// Fault retry for the file services of this folder: a failed call goes to the fault handler and
// is repeated for as long as the user answers retry, so callers see a fault only as an ordinary
// failure.
#pragma once

#include <cerrno>

#include "platform/fault.h"

// Repeats a failed operation for as long as the user answers retry to its fault.
template <typename Operation>
auto with_fault_retry(file_use use, Operation operation)
{
    for (;;) {
        auto result = operation();
        if (result >= 0)
            return result;
        int error = errno;
        if (error == EINTR)
            continue;
        if (!is_fault(error, use) ||
            report_fault(fault_device::disk, error) != fault_answer::retry) {
            errno = error;
            return result;
        }
    }
}

// Device and disk faults. The DOS critical-error hook (the handler DOS called on a disk or
// printer fault, answered ignore, retry or abort) becomes one handler that every file and printer
// operation of the platform calls when it meets a fault, and whose answer decides whether the
// operation is repeated, given up or the program ended.
#pragma once

enum class fault_answer { ignore = 0, retry = 1, abort = 2 };
enum class fault_device { disk, printer };

// The handler gets the hook's four values: a DOS error code, the status word (bit 15 set for a
// character device such as the printer) and two words of the device address, which mean
// nothing here and are 0. It returns 0 ignore, 1 retry, 2 abort.
using fault_handler = int (*)(int errval, int ax, int bp, int si);

void install_fault_handler(fault_handler handler);  // nullptr: faults are ignored

// Asks the handler about a fault with errno `error`. Abort ends the program here (status 1).
fault_answer report_fault(fault_device device, int error);

// While one of these lives, every fault is answered ignore without asking the handler: for a
// step whose failure undoes nothing the user did, such as emptying the scratch file after a change
// that is made (a window then would read as if the change had failed).
class faults_unasked {
public:
    faults_unasked();
    ~faults_unasked();
    faults_unasked(const faults_unasked&) = delete;
    faults_unasked& operator=(const faults_unasked&) = delete;
};

// What an operation does with a file, which decides which failures are faults.
enum class file_use {
    reading,   // only a failing device is a fault; a missing or unreadable file is ordinary
    writing,   // a file that exists is changed: every failure but a missing file is a fault
    creating,  // a name is made, replaced or removed: every failure but a name that is taken
               // already is a fault (a missing directory is a vanished disk)
};

// True when errno `error` is a device or disk fault for an operation of this kind rather than an
// ordinary failure.
bool is_fault(int error, file_use use);

// The windows that ask what to do about a device or disk fault.
#pragma once

#include <cstdint>

// 1 after the user gave up on a printer fault, until a report notices it and clears it.
extern int16_t printer_error_flag;

// The fault handler: bit 15 of `ax` set means the printer (DEVICE ERROR: C retries, Esc gives
// up and sets printer_error_flag), clear means a disk (FILE ERROR: A aborts, R retries, I
// ignores). Returns 0 ignore, 1 retry, 2 abort. While printer_error_flag is set, a printer
// fault is ignored without a window.
int dos_error_handler(int errval, int ax, int bp, int si);

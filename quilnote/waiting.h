// The prompt of the event checker once it has found a due event, and the start of the contact
// manager it offers.
#pragma once

// Says that the event file `file` holds due events and asks whether to start the contact
// manager: Y starts it, N, Esc or about ten seconds without a key end the checker. Never returns.
[[noreturn]] void waiting(const char* file);

// Closes the prompt, starts the contact manager by its stored path and waits for it, then ends
// the checker.
[[noreturn]] void run_quillmar();

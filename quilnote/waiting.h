// The prompt of the event checker once it has found a due event.
#pragma once

// Says that the event file `file` holds due events and asks whether to start the contact
// manager. Never returns.
[[noreturn]] void waiting(const char* file);

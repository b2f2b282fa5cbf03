// Where the video memory is shown and the keys come from, in place of the DOS machine's display
// adapter and BIOS keyboard: the terminal for the programs, a scripted stand-in for tests.
// Screens never talk to a backend except through the console.
#pragma once

#include <optional>
#include <string_view>

struct key_event {
    unsigned char code;  // the character, or 0 for an extended key
    unsigned char scan;  // the scan code of an extended key
};

class backend {
public:
    virtual ~backend() = default;
    // Show the cells, and the cursor at 1-based screen (col, row).
    virtual void present(const unsigned char* cells, int cursor_col, int cursor_row) = 0;
    virtual key_event read_key() = 0;  // waits
    // One look for a key, waiting until input or a wake-up comes: nothing when what came made no
    // key (a wake-up, or bytes that are no key). The headless back end reads its next key.
    virtual std::optional<key_event> read_key_or_wake() { return read_key(); }
    virtual bool key_waiting() = 0;
    // Waits up to `ms` milliseconds for a key; true as soon as one is waiting.
    virtual bool wait_for_key(int ms) = 0;
    virtual void beep() = 0;
    // Text for standard output once the screen is given back (closing messages).
    virtual void write_stdout(std::string_view text) = 0;
    // Give the terminal back for a while, as a program started from here needs it; the next
    // present() takes it again.
    virtual void give_back() {}
    // The screen a program ends on: shown as present() shows it, unless the terminal has been
    // given back (to a program started from here), which then keeps what it shows.
    virtual void present_last(const unsigned char* cells, int cursor_col, int cursor_row)
    {
        present(cells, cursor_col, cursor_row);
    }
    // Give the terminal back and end the program with this status.
    [[noreturn]] virtual void end(int status) = 0;
};

backend& current_backend();
void set_backend(backend* screen);
// False before a program has chosen its screen (a tool, a test of the platform alone).
bool backend_chosen();

// A screen and keyboard for tests: keys come from a script, the cells stay in video memory for
// the test to read, and ending the program throws instead of exiting.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/backend.h"

// Thrown by end(): the program asked to end with this status.
struct program_ended {
    int status;
};

// Thrown when a screen asks for a key the script does not have.
struct script_exhausted {};

class headless_backend : public backend {
public:
    // A script step is a key, or a check run when the program next waits for a key (the screen
    // is then exactly as the user would see it).
    using check = std::function<void()>;

    headless_backend& key(int code);       // a character key
    headless_backend& ext(int scan_code);  // an extended key: 0 then scan_code
    headless_backend& text(const std::string& typed);
    headless_backend& then(check step);
    // The terminal goes away (end of input, hang-up) while the program waits for this key.
    headless_backend& terminal_lost();

    void present(const unsigned char* cells, int cursor_col, int cursor_row) override;
    key_event read_key() override;
    bool key_waiting() override;
    // Runs the checks that stand next in the script (the program is waiting: the screen is as
    // the user sees it), then tells without waiting whether a key is there.
    bool wait_for_key(int ms) override;
    void beep() override { ++beeps; }
    void write_stdout(std::string_view text) override { output += text; }
    [[noreturn]] void end(int status) override { throw program_ended{status}; }

    int beeps = 0;
    int presents = 0;
    int cursor_col = 1, cursor_row = 1;  // where the cursor stood at the last key read
    std::string shown;                   // the cells as last presented: what the terminal shows
    std::string output;                  // what the program wrote to standard output
    bool keys_left() const;

private:
    struct step {
        key_event key;
        check run;
        bool lost = false;
    };
    std::vector<step> script_;
    std::size_t next_ = 0;
};

// The text of screen row `row` from `col`, `length` cells (characters as bytes).
std::string screen_text(int col, int row, int length);

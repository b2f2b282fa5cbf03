/*
 * Plays a scripted user against the program: keys, checks and a lost terminal stand in one queue,
 * and a single index moves through it. The script calls append steps and can be chained; read_key
 * and wait_for_key use the steps up in order.
 */
#include "platform/headless.h"

#include "platform/termination.h"
#include "platform/video.h"

headless_backend& headless_backend::key(int code)
{
    script_.push_back({{static_cast<unsigned char>(code), 0}, nullptr});
    return *this;
}

headless_backend& headless_backend::ext(int scan_code)
{
    script_.push_back({{0, static_cast<unsigned char>(scan_code)}, nullptr});
    return *this;
}

headless_backend& headless_backend::text(const std::string& typed)
{
    for (char ch : typed)
        key(static_cast<unsigned char>(ch));
    return *this;
}

headless_backend& headless_backend::then(check step_to_run)
{
    script_.push_back({{}, std::move(step_to_run)});
    return *this;
}

void headless_backend::present(const unsigned char* cells, int col, int row)
{
    ++presents;
    shown.assign(reinterpret_cast<const char*>(cells), screen_cells * 2);
    cursor_col = col;
    cursor_row = row;
}

headless_backend& headless_backend::terminal_lost()
{
    script_.push_back({{}, nullptr, true});
    return *this;
}

// The index moves on before a check runs, so a check that itself reads a key continues with the
// step after it. Deferred signals are acted on once more after the last step, before the script
// counts as exhausted.
key_event headless_backend::read_key()
{
    while (next_ < script_.size()) {
        act_on_deferred_signal();
        step& current = script_[next_++];
        if (current.lost)
            end_without_terminal();
        if (!current.run)
            return current.key;
        current.run();
    }
    act_on_deferred_signal();
    throw script_exhausted{};
}

// A check in the script is the user stopping to look: keys after it are not typed ahead yet.
// A lost terminal counts too: the read that follows finds the end at once.
bool headless_backend::key_waiting() { return next_ < script_.size() && !script_[next_].run; }

// The time is ignored. A lost terminal answers true and stays in the script for read_key to meet.
bool headless_backend::wait_for_key(int)
{
    while (next_ < script_.size() && script_[next_].run)
        script_[next_++].run();
    return next_ < script_.size();
}

bool headless_backend::keys_left() const { return next_ < script_.size(); }

std::string screen_text(int col, int row, int length)
{
    std::string text;
    for (int i = 0; i < length; ++i)
        text += static_cast<char>(cell_char(col + i, row));
    return text;
}

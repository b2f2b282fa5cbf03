// The real contact manager in a pty, and the screen it draws there as a terminal would show it:
// enough of an xterm (cursor moves, erases, repeats, text) to read the cells a step changes, so
// that a key is timed to the moment its result is on the screen.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bench {

// 80 by 25 cells of text; attributes and character sets are not kept. The curses library moves
// lines it can reuse by scrolling (insert and delete lines, scrolling regions) and shifts a row
// by inserting and deleting characters, so those are followed too.
class screen_cells {
public:
    screen_cells() : cells_(rows * cols, ' ') {}

    void feed(const char* bytes, std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i)
            take(static_cast<unsigned char>(bytes[i]));
    }

    // Row `row` (from 1), `length` cells from column `col` (from 1).
    std::string text(int row, int col, int length) const
    {
        return cells_.substr(static_cast<std::size_t>((row - 1) * cols + col - 1),
                             static_cast<std::size_t>(length));
    }
    bool showing(const std::string& wanted) const
    {
        for (int row = 1; row <= rows; ++row)
            if (text(row, 1, cols).find(wanted) != std::string::npos)
                return true;
        return false;
    }

private:
    static constexpr int rows = 25, cols = 80;

    void put(char ch)
    {
        if (col_ >= cols)
            col_ = cols - 1;
        cells_[static_cast<std::size_t>(row_ * cols + col_)] = ch;
        last_ = ch;
        ++col_;
    }
    void erase(int from, int to)  // cells [from, to) of the whole screen
    {
        for (int i = std::max(from, 0); i < std::min(to, rows * cols); ++i)
            cells_[static_cast<std::size_t>(i)] = ' ';
    }
    int param(std::size_t k, int fallback) const
    {
        return k < params_.size() && params_[k] > 0 ? params_[k] : fallback;
    }
    void clamp()
    {
        row_ = std::clamp(row_, 0, rows - 1);
        col_ = std::clamp(col_, 0, cols - 1);
    }

    void control(unsigned char final)
    {
        const int n = param(0, 1);
        const int at = row_ * cols + col_;
        switch (final) {
        case 'H':
        case 'f': row_ = param(0, 1) - 1, col_ = param(1, 1) - 1; break;
        case 'A': row_ -= n; break;
        case 'B': row_ += n; break;
        case 'C': col_ += n; break;
        case 'D': col_ -= n; break;
        case 'G': col_ = n - 1; break;
        case 'd': row_ = n - 1; break;
        case 'X': erase(at, at + n); break;
        case 'b':
            for (int k = 0; k < n; ++k)
                put(last_);
            break;
        case 'K': {
            const int mode = params_.empty() ? 0 : params_[0];
            const int line = row_ * cols;
            erase(mode == 0 ? at : line, mode == 1 ? at + 1 : line + cols);
            break;
        }
        case 'J': {
            const int mode = params_.empty() ? 0 : params_[0];
            erase(mode == 0 ? at : 0, mode == 1 ? at + 1 : rows * cols);
            break;
        }
        case '@': shift_row(col_, n); break;         // insert blanks
        case 'P': shift_row(col_, -n); break;        // delete characters
        case 'L': scroll(row_, bottom_, -n); break;  // insert lines
        case 'M': scroll(row_, bottom_, n); break;   // delete lines
        case 'S': scroll(top_, bottom_, n); break;
        case 'T': scroll(top_, bottom_, -n); break;
        case 'r':
            top_ = param(0, 1) - 1;
            bottom_ = param(1, rows) - 1;
            row_ = col_ = 0;
            break;
        case 's': saved_row_ = row_, saved_col_ = col_; break;
        case 'u': row_ = saved_row_, col_ = saved_col_; break;
        default: break;  // attributes and modes: not kept
        }
        clamp();
    }

    // Rows [top, bottom] moved up by n (down when n < 0), blank rows coming in.
    void scroll(int top, int bottom, int n)
    {
        if (top < 0 || bottom >= rows || top > bottom)
            return;
        const int height = bottom - top + 1;
        n = std::clamp(n, -height, height);
        std::string region = cells_.substr(static_cast<std::size_t>(top * cols),
                                           static_cast<std::size_t>(height * cols));
        std::string moved(region.size(), ' ');
        for (int r = 0; r < height; ++r) {
            const int from = r + n;
            if (from >= 0 && from < height)
                moved.replace(static_cast<std::size_t>(r * cols), cols, region,
                              static_cast<std::size_t>(from * cols), cols);
        }
        cells_.replace(static_cast<std::size_t>(top * cols), moved.size(), moved);
    }
    // The cells of the cursor's row from `from` on moved right by n (left when n < 0).
    void shift_row(int from, int n)
    {
        std::string line = cells_.substr(static_cast<std::size_t>(row_ * cols), cols);
        std::string moved = line;
        for (int c = from; c < cols; ++c) {
            const int source = c - n;
            moved[static_cast<std::size_t>(c)] =
                source >= from && source < cols ? line[static_cast<std::size_t>(source)] : ' ';
        }
        cells_.replace(static_cast<std::size_t>(row_ * cols), cols, moved);
    }
    void line_feed()
    {
        if (row_ == bottom_)
            scroll(top_, bottom_, 1);
        else
            row_ = std::min(row_ + 1, rows - 1);
    }

    void take(unsigned char ch)
    {
        switch (state_) {
        case plain:
            if (ch == 0x1B) {
                state_ = escape;
            } else if (ch == '\r') {
                col_ = 0;
            } else if (ch == '\n' || ch == '\v' || ch == '\f') {
                line_feed();
            } else if (ch == '\t') {
                col_ = std::min((col_ / 8 + 1) * 8, cols - 1);
            } else if (ch == '\b') {
                col_ = std::max(col_ - 1, 0);
            } else if (ch >= 0x80 && ch < 0xC0) {
                // a continuation byte of a character already counted
            } else if (ch >= 0x20) {
                put(ch >= 0xC0 ? '#' : static_cast<char>(ch));  // one cell a character
            }
            break;
        case escape:
            if (ch == '[') {
                state_ = csi;
                params_.assign(1, 0);
            } else if (ch == '(' || ch == ')') {
                state_ = charset;
            } else {
                if (ch == 'D' || ch == 'E')  // index, next line
                    line_feed(), col_ = ch == 'E' ? 0 : col_;
                else if (ch == 'M')  // reverse index
                    row_ == top_ ? scroll(top_, bottom_, -1) : void(row_ = std::max(row_ - 1, 0));
                else if (ch == '7')
                    saved_row_ = row_, saved_col_ = col_;
                else if (ch == '8')
                    row_ = saved_row_, col_ = saved_col_;
                state_ = plain;
            }
            break;
        case charset: state_ = plain; break;
        case csi:
            if (ch >= '0' && ch <= '9') {
                params_.back() = params_.back() * 10 + (ch - '0');
            } else if (ch == ';') {
                params_.push_back(0);
            } else if (ch >= 0x40 && ch <= 0x7E) {
                if (params_.size() == 1 && params_[0] == 0)
                    params_.clear();
                control(ch);
                state_ = plain;
            }  // '?', '>' and the like: a private mode, read as its parameters
            break;
        }
    }

    enum { plain, escape, charset, csi } state_ = plain;
    std::vector<int> params_;
    std::string cells_;
    int row_ = 0, col_ = 0;
    int top_ = 0, bottom_ = rows - 1;  // the scrolling region
    int saved_row_ = 0, saved_col_ = 0;
    char last_ = ' ';
};

// quillmar.exe run in a pty from the program directory `dir`/quillmar.
class program_in_pty {
public:
    program_in_pty(const char* program, const std::string& dir)
    {
        child_ = forkpty(&terminal_, nullptr, nullptr, nullptr);
        if (child_ == 0) {
            winsize size{25, 80, 0, 0};
            ioctl(0, TIOCSWINSZ, &size);
            setenv("TERM", "xterm", 1);
            if (chdir((dir + "/quillmar").c_str()) != 0)
                _exit(126);
            execl(program, "quillmar.exe", static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~program_in_pty()
    {
        if (child_ > 0) {
            kill(child_, SIGTERM);
            waitpid(child_, nullptr, 0);
        }
        close(terminal_);
    }

    // Sends the keys that end the program, and waits for it to end.
    void end_with(const std::string& keys)
    {
        send(keys);
        waitpid(child_, nullptr, 0);
        child_ = -1;
    }
    program_in_pty(const program_in_pty&) = delete;
    program_in_pty& operator=(const program_in_pty&) = delete;

    void send(const std::string& keys)
    {
        if (write(terminal_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
            std::perror("write to the pty");
            std::exit(1);
        }
    }

    // Reads what the program draws until `shown` holds (10 seconds at most); `what` names it.
    void wait_until(const std::function<bool(const screen_cells&)>& shown, const std::string& what)
    {
        char block[65536];
        while (!shown(screen_)) {
            pollfd ready{terminal_, POLLIN, 0};
            ssize_t got = poll(&ready, 1, 10000) == 1 ? read(terminal_, block, sizeof block) : -1;
            if (got <= 0) {
                std::fprintf(stderr, "never shown: %s; the screen:\n", what.c_str());
                for (int row = 1; row <= 25; ++row)
                    std::fprintf(stderr, "%2d|%s|\n", row, screen_.text(row, 1, 80).c_str());
                std::exit(1);
            }
            screen_.feed(block, static_cast<std::size_t>(got));
        }
    }
    void wait_for(const std::string& text)
    {
        wait_until([&](const screen_cells& s) { return s.showing(text); }, text);
    }

    // Takes in whatever the program has drawn so far, without waiting for more.
    void catch_up()
    {
        char block[65536];
        for (;;) {
            pollfd ready{terminal_, POLLIN, 0};
            ssize_t got = poll(&ready, 1, 0) == 1 ? read(terminal_, block, sizeof block) : -1;
            if (got <= 0)
                return;
            screen_.feed(block, static_cast<std::size_t>(got));
        }
    }

    // Milliseconds from sending `keys` to `shown` holding. The screen is first brought up to
    // what the program drew before the keys, so that a test met by the old screen is not taken
    // for the keys' result.
    double timed(const std::string& keys, const std::function<bool(const screen_cells&)>& shown,
                 const std::string& what)
    {
        catch_up();
        auto start = std::chrono::steady_clock::now();
        send(keys);
        wait_until(shown, what);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
    }

    // Lets what the program does after its screen (a flush, a rename) end before the next run.
    static void settle() { usleep(300 * 1000); }

private:
    int terminal_ = -1;
    pid_t child_ = -1;
    screen_cells screen_;
};

}  // namespace bench

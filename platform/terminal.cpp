#include "platform/terminal.h"

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <string>

#include <curses.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include "platform/cp437.h"
#include "platform/keys.h"
#include "platform/palette.h"
#include "platform/terminal_input.h"
#include "platform/termination.h"
#include "platform/video.h"

namespace {
// The part of the 80 x 25 screen the program draws on, from its top-left corner.
int needed_cols = screen_cols, needed_rows = screen_rows;

volatile std::sig_atomic_t resized = 0;

void on_resize(int)
{
    resized = 1;
    wake_key_wait();
}

class terminal_backend : public backend {
public:
    terminal_backend();
    void present(const unsigned char* cells, int cursor_col, int cursor_row) override;
    key_event read_key() override;
    bool key_waiting() override;
    bool wait_for_key(int ms) override;
    void beep() override { ::beep(); }
    void write_stdout(std::string_view text) override;
    [[noreturn]] void end(int status) override;
    void give_back() override;
    void listen();

private:
    bool big_enough() const { return LINES >= needed_rows && COLS >= needed_cols; }
    void show_too_small();
    void take_new_size();
    void before_wait();
    void draw_cell(int index, unsigned char ch, unsigned char attr);
    int pair_for(int fg, int bg);

    fd_bytes bytes_{STDIN_FILENO, -1};
    key_decoder keys_{bytes_};
    int cursor_col_ = 1, cursor_row_ = 1;  // where the last present() put the cursor
    unsigned char shown_[screen_cells * 2]{};
    bool shown_valid_ = false;
    bool bright_colours_ = false;
    std::map<int, int> pairs_;
    int next_pair_ = 1;
    bool active_ = false;
};

terminal_backend::terminal_backend()
{
    std::setlocale(LC_ALL, "");
    // Frames and the desktop pattern are drawn as Unicode: without a UTF-8 locale they would
    // come out as question marks, so fall back to the one every Debian system has.
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) {
        setenv("LC_CTYPE", "C.UTF-8", 1);  // curses reads the setting from the environment too
        unsetenv("LC_ALL");
        std::setlocale(LC_ALL, "");
    }
    initscr();
    raw();
    noecho();
    nonl();
    keypad(stdscr, FALSE);  // escape sequences are decoded by key_decoder
    meta(stdscr, TRUE);
    // Keys are read from the descriptor, not by curses: a refresh must never stop half-way
    // because input is waiting.
    typeahead(-1);
    if (has_colors()) {
        start_color();
        bright_colours_ = COLORS >= 16;
    }
    curs_set(1);
    active_ = true;
}

int terminal_backend::pair_for(int fg, int bg)
{
    int key = fg * 16 + bg;
    auto found = pairs_.find(key);
    if (found != pairs_.end())
        return found->second;
    if (next_pair_ >= COLOR_PAIRS)
        return 0;
    int pair = next_pair_++;
    init_pair(static_cast<short>(pair), static_cast<short>(fg), static_cast<short>(bg));
    pairs_[key] = pair;
    return pair;
}

// Bit 7 of an attribute is shown as a bright background, never as blinking.
void terminal_backend::draw_cell(int index, unsigned char ch, unsigned char attr)
{
    int fg = attr & 0x0F, bg = (attr >> 4) & 0x0F;
    attr_t extra = A_NORMAL;
    // Without 16 colours, bright foregrounds become bold and bright backgrounds plain.
    int curses_fg = curses_colour(bright_colours_ ? fg : fg & 7);
    int curses_bg = curses_colour(bright_colours_ ? bg : bg & 7);
    if (!bright_colours_ && (fg & 8) != 0)
        extra = A_BOLD;
    wchar_t text[2] = {static_cast<wchar_t>(cp437_to_unicode(ch)), L'\0'};
    cchar_t cell;
    setcchar(&cell, text, extra,
             static_cast<short>(has_colors() ? pair_for(curses_fg, curses_bg) : 0), nullptr);
    mvwadd_wch(stdscr, index / screen_cols, index % screen_cols, &cell);
}

// Replaces curses' own resize handler (which only works inside wgetch) and hears of deferred
// signals: both wake a key wait.
void terminal_backend::listen()
{
    bytes_.wake_on(wake_fd());
    struct sigaction action {};
    action.sa_handler = on_resize;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &action, nullptr);
}

void terminal_backend::present(const unsigned char* cells, int cursor_col, int cursor_row)
{
    cursor_col_ = cursor_col;
    cursor_row_ = cursor_row;
    if (!active_) {  // back from a program that had the terminal: everything is drawn again
        reset_prog_mode();
        active_ = true;
        shown_valid_ = false;
        clearok(curscr, TRUE);
    }
    if (!big_enough()) {
        show_too_small();
        return;
    }
    for (int i = 0; i < screen_cells; ++i) {
        unsigned char ch = cells[2 * i], attr = cells[2 * i + 1];
        if (shown_valid_ && shown_[2 * i] == ch && shown_[2 * i + 1] == attr)
            continue;
        draw_cell(i, ch, attr);
        shown_[2 * i] = ch;
        shown_[2 * i + 1] = attr;
    }
    shown_valid_ = true;
    wmove(stdscr, cursor_row - 1, cursor_col - 1);
    wrefresh(stdscr);
}

void terminal_backend::show_too_small()
{
    werase(stdscr);
    std::string text = "Please make the terminal at least " + std::to_string(needed_cols) + " x " +
                       std::to_string(needed_rows) + ".";
    mvwaddstr(stdscr, 0, 0, text.c_str());
    wrefresh(stdscr);
    shown_valid_ = false;  // everything is drawn again once the terminal is big enough
}

// After a resize curses' idea of the screen is stale in both directions (cells cut off by a
// shrink are blank once it grows back), so every cell is sent again.
void terminal_backend::take_new_size()
{
    resized = 0;
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
        resize_term(size.ws_row, size.ws_col);  // not resizeterm: everything is sent below
    clearok(curscr, TRUE);
    shown_valid_ = false;
    present(video_memory(), cursor_col_, cursor_row_);
}

// What a key wait attends to before it waits and each time it wakes.
void terminal_backend::before_wait()
{
    act_on_deferred_signal();
    if (bytes_.lost())
        end_without_terminal();
    if (resized != 0)
        take_new_size();
}

// Keys typed while the terminal is too small are dropped: nothing they would act on is visible.
// A resize is no key: it redraws and the wait goes on.
key_event terminal_backend::read_key()
{
    for (;;) {
        before_wait();
        std::optional<key_event> key = keys_.next();
        if (key && big_enough())
            return *key;
    }
}

bool terminal_backend::key_waiting() { return bytes_.waiting(0); }

// A lost input counts as a key: the read that follows ends the program.
bool terminal_backend::wait_for_key(int ms) { return bytes_.waiting(ms); }

void terminal_backend::give_back()
{
    if (!active_)
        return;
    active_ = false;
    endwin();
}

void terminal_backend::write_stdout(std::string_view text)
{
    give_back();
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

void terminal_backend::end(int status)
{
    give_back();
    std::exit(status);
}

// What a signal handler writes to put the screen back: plain attributes, normal cursor, and out
// of the alternate screen.
std::string reset_text()
{
    std::string text;
    for (const char* name : {"sgr0", "cnorm", "rmcup"}) {
        const char* capability = tigetstr(name);
        if (capability != nullptr && capability != reinterpret_cast<char*>(-1))
            text += capability;
    }
    return text;
}
}  // namespace

void terminal_needs(int cols, int rows)
{
    needed_cols = cols;
    needed_rows = rows;
}

void start_terminal()
{
    save_terminal_modes();
    static terminal_backend terminal;
    set_backend(&terminal);
    install_termination_handlers(reset_text().c_str());
    terminal.listen();
}

bool terminal_at_hand()
{
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
        return false;
    // An unknown terminal type would end the program inside initscr; one that cannot move its
    // cursor (TERM=dumb) would show a screen as one long line.
    int error = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &error) != OK)
        return false;
    const char* move = tigetstr("cup");
    return move != nullptr && move != reinterpret_cast<char*>(-1) && move[0] != '\0';
}

bool terminal_has_alternate_screen()
{
    const char* enter = tigetstr("smcup");
    const char* leave = tigetstr("rmcup");
    auto present = [](const char* capability) {
        return capability != nullptr && capability != reinterpret_cast<char*>(-1) &&
               capability[0] != '\0';
    };
    return present(enter) && present(leave);
}

std::string terminal_clear_text()
{
    const char* clear = tigetstr("clear");
    return clear != nullptr && clear != reinterpret_cast<char*>(-1) ? clear : "";
}

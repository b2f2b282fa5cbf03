#include "platform/terminal.h"

#include <cerrno>
#include <chrono>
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
#include <poll.h>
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

bool capability_present(const char* capability)
{
    return capability != nullptr && capability != reinterpret_cast<const char*>(-1) &&
           capability[0] != '\0';
}

// Whether the terminal type set up last has string capability `name`.
bool has_capability(const char* name) { return capability_present(tigetstr(name)); }

// tputs hands its text to a function of one character: this one writes it to the terminal or,
// for the signal handlers, keeps it.
FILE* tputs_file = stdout;
std::string* tputs_text = nullptr;
int tputs_char(int ch)
{
    if (tputs_text == nullptr)
        std::fputc(ch, tputs_file);
    else if (ch != 0)  // a pad character is only time on a slow line
        tputs_text->push_back(static_cast<char>(ch));
    return ch;
}

// A capability's text, its padding ("$<50>") worked out by tputs: it is never sent as text.
void put_capability(FILE* out, const char* capability)
{
    tputs_file = out;
    tputs(capability, 1, tputs_char);
    std::fflush(out);
}

std::string capability_text(const char* capability)
{
    std::string text;
    tputs_text = &text;
    tputs(capability, 1, tputs_char);
    tputs_text = nullptr;
    return text;
}

// What is settled before curses starts: where the screen goes and what it is.
struct screen_setup {
    FILE* out = stdout;      // standard output, or the controlling terminal
    std::string type;        // the terminfo entry drawn for
    std::string notice;      // for standard error at the end: the type stood in for another
    bool over_text = false;  // a window over the lines already on the terminal
    bool alternate = false;  // the type keeps a separate screen for full-screen programs
    std::optional<screen_spot> text_end;  // where those lines end, on a screen kept as it is
};

[[noreturn]] void cannot_show_screen(const std::string& why)
{
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, why.c_str());
    std::exit(1);
}

// A screen on standard output would put its control sequences into a file or a pipe.
FILE* screen_output()
{
    if (isatty(STDOUT_FILENO))
        return stdout;
    FILE* tty = std::fopen("/dev/tty", "we");
    if (tty == nullptr)
        cannot_show_screen(
            "there is no terminal to draw the screen on: run this in a terminal window");
    return tty;
}

// With a place for the error, setupterm reports an unknown type instead of printing and ending.
bool known_type(const char* name, int fd)
{
    int error = 0;
    return setupterm(name, fd, &error) == OK;
}

std::string term_text(const std::string& named)
{
    return named.empty() ? "TERM is not set" : "TERM=" + named + " is not in the terminfo database";
}

// TERM when the database knows it and it can move its cursor. Otherwise a plain type every
// database has (ansi with its colours, else vt100) stands in: an unknown type is most often a
// new terminal program, and those all understand them.
void choose_type(screen_setup& setup)
{
    const char* term = std::getenv("TERM");
    const std::string named = term != nullptr ? term : "";
    const int fd = fileno(setup.out);
    if (!named.empty() && known_type(named.c_str(), fd)) {
        if (!has_capability("cup"))
            cannot_show_screen("TERM=" + named +
                               " cannot move its cursor, so no screen can be shown: run this in "
                               "a terminal window, or set TERM to its type (such as "
                               "xterm-256color, linux or vt100)");
        setup.type = named;
        return;
    }
    for (const char* stand_in : {"ansi", "vt100"}) {
        if (known_type(stand_in, fd)) {
            setup.type = stand_in;
            setup.notice = term_text(named) + ", so the screen was drawn as for TERM=" + stand_in +
                           ": install the terminal's terminfo entry (Debian: ncurses-term) or "
                           "set TERM to a type it knows, such as xterm-256color";
            return;
        }
    }
    cannot_show_screen(term_text(named) +
                       " (nor are ansi and vt100): install the terminfo database (Debian: "
                       "ncurses-base, ncurses-term) or set TERM to a type it knows");
}

// One byte at a time, so that nothing after `last` is taken from the keys.
std::string read_through(int fd, char last, int wait_ms)
{
    using clock_type = std::chrono::steady_clock;
    const auto deadline = clock_type::now() + std::chrono::milliseconds(wait_ms);
    std::string text;
    while (text.size() < 32) {
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock_type::now());
        pollfd input{fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&input, 1, static_cast<int>(left.count())) <= 0)
            break;
        char ch = 0;
        if (read(fd, &ch, 1) != 1)
            break;
        text += ch;
        if (ch == last)
            break;
    }
    return text;
}

// Asks the terminal where its cursor stands (u7; the answer is "ESC [ row ; col R"), with echo
// and line editing off for the answer. Keys typed just before it are lost with it; an answer
// that comes too late reaches the key decoder, which drops it as a sequence it does not know.
std::optional<screen_spot> ask_cursor(FILE* out)
{
    const char* ask = tigetstr("u7");
    termios before{};
    if (!capability_present(ask) || tcgetattr(STDIN_FILENO, &before) != 0)
        return std::nullopt;
    termios quiet = before;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    quiet.c_cc[VMIN] = 1;
    quiet.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    put_capability(out, ask);
    const std::string answer = read_through(STDIN_FILENO, 'R', 1000);
    tcsetattr(STDIN_FILENO, TCSANOW, &before);
    int row = 0, col = 0;
    const std::size_t escape = answer.rfind('\x1b');
    if (escape == std::string::npos ||
        std::sscanf(answer.c_str() + escape, "\x1b[%d;%dR", &row, &col) != 2 || row < 1 || col < 1)
        return std::nullopt;
    return screen_spot{col, row};
}

screen_setup prepare_screen(bool over_text)
{
    screen_setup setup;
    setup.out = screen_output();
    choose_type(setup);
    setup.over_text = over_text;
    setup.alternate =
        has_capability("smcup") && has_capability("rmcup");
    if (over_text && !setup.alternate)
        setup.text_end = ask_cursor(setup.out);
    return setup;
}

cchar_t make_cell(wchar_t ch, attr_t attributes)
{
    wchar_t text[2] = {ch, L'\0'};
    cchar_t cell;
    setcchar(&cell, text, attributes, 0, nullptr);
    return cell;
}

class terminal_backend : public backend {
public:
    explicit terminal_backend(const screen_setup& setup);
    void present(const unsigned char* cells, int cursor_col, int cursor_row) override;
    void present_last(const unsigned char* cells, int cursor_col, int cursor_row) override
    {
        if (active_)
            present(cells, cursor_col, cursor_row);
    }
    key_event read_key() override;
    std::optional<key_event> read_key_or_wake() override;
    bool key_waiting() override;
    bool wait_for_key(int ms) override;
    void beep() override { ::beep(); }
    void write_stdout(std::string_view text) override;
    [[noreturn]] void end(int status) override;
    void give_back() override;
    void listen();

private:
    bool big_enough() const { return LINES >= needed_rows && COLS >= needed_cols; }
    bool keeps_screen() const { return setup_.text_end.has_value(); }
    void show_too_small();
    void take_new_size();
    void before_wait();
    void rest_cursor();
    void keep_screen();
    void stop_keeping_screen();
    void draw_cell(int index, unsigned char ch, unsigned char attr);
    int pair_for(int fg, int bg);

    screen_setup setup_;
    fd_bytes bytes_{STDIN_FILENO, -1};
    key_decoder keys_{bytes_};
    int cursor_col_ = 1, cursor_row_ = 1;  // where the last present() put the cursor
    unsigned char shown_[screen_cells * 2]{};
    bool shown_valid_ = false;
    bool bright_colours_ = false;
    std::map<int, int> pairs_;
    int next_pair_ = 1;
    bool active_ = false;
    bool kept_ = false;           // the screen is kept as the terminal showed it (keep_screen)
    bool drawn_[screen_cells]{};  // on a kept screen: the cells the program has drawn on
    // What a kept screen's cells hold where nothing has been drawn: a blank no clearing of a
    // row can stand for (curses clears only with plain blanks) and never sent.
    cchar_t not_drawn_ = make_cell(L' ', A_PROTECT);
};

terminal_backend::terminal_backend(const screen_setup& setup) : setup_(setup)
{
    std::setlocale(LC_ALL, "");
    // Frames and the desktop pattern are drawn as Unicode: without a UTF-8 locale they would
    // come out as question marks, so fall back to the one every Debian system has.
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) {
        setenv("LC_CTYPE", "C.UTF-8", 1);  // curses reads the setting from the environment too
        unsetenv("LC_ALL");
        std::setlocale(LC_ALL, "");
    }
    if (newterm(setup_.type.c_str(), setup_.out, stdin) == nullptr)
        cannot_show_screen("the terminal " + setup_.type + " cannot be started");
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
    // Curses takes the screen for blank and clears it on the first refresh; a kept screen is
    // taken for blank without the clearing, so only the cells that are not blank are sent.
    if (keeps_screen())
        keep_screen();
    curs_set(1);
    active_ = true;
}

// Curses takes a new screen for blank and clears it on the first refresh. A kept screen is
// taken instead to hold a mark, in every cell, that the program's own screen holds too where it
// has not drawn yet: only cells the program draws are sent, and no blank row or tail of a row
// is ever cleared over text curses never saw.
void terminal_backend::keep_screen()
{
    kept_ = true;
    for (WINDOW* window : {curscr, stdscr}) {
        clearok(window, FALSE);
        for (int row = 0; row < LINES; ++row)
            for (int col = 0; col < COLS; ++col)
                mvwadd_wchnstr(window, row, col, &not_drawn_, 1);
    }
    clearok(newscr, FALSE);
}

// After a resize everything is drawn again, on a cleared screen: the marks go.
void terminal_backend::stop_keeping_screen()
{
    if (!kept_)
        return;
    kept_ = false;
    werase(stdscr);
    for (bool& cell : drawn_)
        cell = true;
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
    // A blank the program has not drawn over on a kept screen is left as the terminal has it.
    if (kept_ && !drawn_[index]) {
        if (ch == ' ' && attr == 0x07) {
            mvwadd_wchnstr(stdscr, index / screen_cols, index % screen_cols, &not_drawn_, 1);
            return;
        }
        drawn_[index] = true;
    }
    int pair = has_colors() ? pair_for(curses_fg, curses_bg) : 0;
    // Over the terminal's own text, that text's attribute is the terminal's own colours.
    if (setup_.over_text && attr == 0x07)
        pair = 0;
    wchar_t text[2] = {static_cast<wchar_t>(cp437_to_unicode(ch)), L'\0'};
    cchar_t cell;
    setcchar(&cell, text, extra, static_cast<short>(pair), nullptr);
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
    stop_keeping_screen();
    winsize size{};
    if (ioctl(fileno(setup_.out), TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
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

std::optional<key_event> terminal_backend::read_key_or_wake()
{
    before_wait();
    std::optional<key_event> key = keys_.next();
    if (key && big_enough())
        return key;
    return std::nullopt;
}

bool terminal_backend::key_waiting() { return bytes_.waiting(0); }

// A window that only waits (the event checker's prompt) is redrawn after a resize too.
bool terminal_backend::wait_for_key(int ms)
{
    before_wait();
    return bytes_.waiting(ms);
}

// Curses leaves the cursor on the bottom row. A terminal without a separate screen keeps the
// program's last screen in view, so the cursor goes where the program left it, or back to the
// end of the lines a kept screen had, for the shell to go on from there.
void terminal_backend::rest_cursor()
{
    screen_spot spot = setup_.text_end.value_or(screen_spot{cursor_col_, cursor_row_});
    put_capability(setup_.out, tiparm(tigetstr("cup"), spot.row - 1, spot.col - 1));
}

void terminal_backend::give_back()
{
    if (!active_)
        return;
    active_ = false;
    endwin();
    if (!setup_.alternate)
        rest_cursor();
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
    if (!setup_.notice.empty())
        std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, setup_.notice.c_str());
    std::exit(status);
}

// What a signal handler writes to put the screen back: plain attributes, normal cursor, and out
// of the alternate screen.
std::string reset_text()
{
    std::string text;
    for (const char* name : {"sgr0", "cnorm", "rmcup"}) {
        const char* capability = tigetstr(name);
        if (capability_present(capability))
            text += capability_text(capability);
    }
    return text;
}

terminal_backend& take_terminal(const screen_setup& setup)
{
    const int fd = fileno(setup.out);
    save_terminal_modes(fd);
    static terminal_backend terminal(setup);
    set_backend(&terminal);
    install_termination_handlers(reset_text().c_str(), fd);
    terminal.listen();
    return terminal;
}
}  // namespace

void terminal_needs(int cols, int rows)
{
    needed_cols = cols;
    needed_rows = rows;
}

void start_terminal() { take_terminal(prepare_screen(false)); }

std::optional<screen_spot> start_terminal_over_text()
{
    std::fflush(stdout);
    screen_setup setup = prepare_screen(true);
    take_terminal(setup);
    return setup.text_end;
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
    return has_capability("cup");
}

#include "platform/termination.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/backend.h"
#include "platform/console.h"
#include "platform/file_renames.h"

namespace {
termios shell_modes{};
bool have_shell_modes = false;
int terminal_fd = STDIN_FILENO;  // where the modes are put back
int screen_fd = STDOUT_FILENO;   // where the reset text goes
char reset_sequence[256] = "";

volatile std::sig_atomic_t critical_depth = 0;
volatile std::sig_atomic_t deferred_signal = 0;
int wake_pipe[2] = {-1, -1};

// Only async-signal-safe calls from here on.
void give_terminal_back()
{
    if (reset_sequence[0] != '\0') {
        ssize_t ignored = write(screen_fd, reset_sequence, std::strlen(reset_sequence));
        (void)ignored;
    }
    if (have_shell_modes)
        tcsetattr(terminal_fd, TCSANOW, &shell_modes);
}

[[noreturn]] void die_of(int sig)
{
    give_terminal_back();
    std::signal(sig, SIG_DFL);
    raise(sig);
    _exit(128 + sig);
}

void on_termination_signal(int sig)
{
    if (critical_depth > 0) {
        deferred_signal = sig;
        wake_key_wait();  // a fault window waiting for a key must hear of it
        return;
    }
    die_of(sig);
}

void on_fatal_signal(int sig) { die_of(sig); }

void on_uncaught_exception()
{
    give_terminal_back();
    std::abort();
}
}  // namespace

void save_terminal_modes(int fd)
{
    terminal_fd = fd;
    have_shell_modes = isatty(fd) && tcgetattr(fd, &shell_modes) == 0;
}

void install_termination_handlers(const char* reset_text, int terminal_fd_for_reset)
{
    screen_fd = terminal_fd_for_reset;
    std::strncpy(reset_sequence, reset_text, sizeof reset_sequence - 1);
    if (wake_pipe[0] < 0 && pipe2(wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0)
        wake_pipe[0] = wake_pipe[1] = -1;
    struct sigaction action {};
    action.sa_handler = on_termination_signal;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        sigaction(sig, &action, nullptr);
    action.sa_handler = on_fatal_signal;
    action.sa_flags = SA_RESETHAND;
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGABRT})
        sigaction(sig, &action, nullptr);
    std::set_terminate(on_uncaught_exception);
    // A file size limit makes a write fail (EFBIG), which the fault windows report, instead of
    // killing the program in the middle of a change.
    std::signal(SIGXFSZ, SIG_IGN);
    // A printer command that stops reading gives a failed write, not the end of the program
    // with the terminal left raw.
    std::signal(SIGPIPE, SIG_IGN);
}

critical_section::critical_section() { critical_depth = critical_depth + 1; }

critical_section::~critical_section()
{
    critical_depth = critical_depth - 1;
    if (critical_depth == 0 && deferred_signal != 0)
        die_of(deferred_signal);
}

int wake_fd() { return wake_pipe[0]; }

void wake_key_wait()
{
    if (wake_pipe[1] < 0)
        return;
    int saved_errno = errno;
    char byte = 1;
    ssize_t ignored = write(wake_pipe[1], &byte, 1);  // a full pipe is awake already
    (void)ignored;
    errno = saved_errno;
}

void act_on_deferred_signal()
{
    int sig = deferred_signal;
    if (sig == 0)
        return;
    // Cleared first: leaving the critical sections on the way out must not act on it again.
    deferred_signal = 0;
    end_program(128 + sig);
}

// Nothing is drawn on a terminal that has gone.
void end_without_terminal()
{
    current_backend().end(1);
    std::abort();  // a backend's end() never comes back
}

// The screen as the program left it is shown before the terminal is given back: a terminal
// without a separate screen for full-screen programs keeps it in view after the end.
void end_program(int status)
{
    // What a change left until the screen was drawn is finished first: a key typed at once (Esc
    // at the main menu) is served before that work, and the program must not end without it,
    // or the backup would stay the one made before the change.
    dos_screen_drawn();
    show_last_screen();
    current_backend().end(status);
    std::abort();
}

void print_closing_message(const char* text)
{
    show_last_screen();
    current_backend().write_stdout(text);
}

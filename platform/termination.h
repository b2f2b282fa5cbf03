// Ending the program from anywhere. A DOS program that ended left the screen as it stood and DOS
// closed its files; on a terminal the modes and the screen must be given back and a file being
// rewritten must not be cut in half, so every end goes through here.
#pragma once

// Remembers the modes of terminal `fd` as the shell left them. Call before the terminal is
// taken over.
void save_terminal_modes(int fd = 0);

// INT, TERM and HUP end the program, and fatal signals (SEGV, BUS, FPE, ABRT) and uncaught
// exceptions crash it, always after the terminal modes and screen are given back.
// reset_text is written to the terminal (`terminal_fd`) first: leave the alternate screen, normal
// cursor, plain attributes.
void install_termination_handlers(const char* reset_text, int terminal_fd = 1);

// While one of these lives, INT, TERM and HUP wait until it ends: a file being rewritten is
// finished first.
class critical_section {
public:
    critical_section();
    ~critical_section();
    critical_section(const critical_section&) = delete;
    critical_section& operator=(const critical_section&) = delete;
};

// The read end of a pipe that gets a byte whenever a key wait should look up: a termination
// signal deferred by a critical section, a resized terminal. Never blocks; -1 before
// install_termination_handlers.
int wake_fd();
// Async-signal-safe: makes wake_fd() readable.
void wake_key_wait();

// For a backend about to wait for a key, and again each time it wakes. A termination signal
// deferred by a critical section ends the program here (status 128 + the signal): only a fault
// window waits for a key inside a section, and it is answered as Abort would be, with the
// operation stopped where it failed and nothing written after that.
void act_on_deferred_signal();

// The terminal is gone (end of input, hang-up): no key can come, so the program ends here with
// the status of a fault window's Abort (1), the screen given back as far as it still can be.
[[noreturn]] void end_without_terminal();

// Ends the program: the backend gives the screen back and the process exits with this status.
[[noreturn]] void end_program(int status);

// Prints a closing message on standard output, after the screen has been given back.
void print_closing_message(const char* text);

// Ending the program from anywhere. A DOS program that ended left the screen as it stood and DOS
// closed its files; on a terminal the modes and the screen must be given back and a file being
// rewritten must not be cut in half, so every end goes through here.
#pragma once

// Remembers the terminal modes as the shell left them. Call before the terminal is taken over.
void save_terminal_modes();

// INT, TERM and HUP end the program, and fatal signals (SEGV, BUS, FPE, ABRT) and uncaught
// exceptions crash it, always after the terminal modes and screen are given back.
// reset_text is written to the terminal first (leave the alternate screen, normal cursor, plain
// attributes).
void install_termination_handlers(const char* reset_text);

// While one of these lives, INT, TERM and HUP wait until it ends: a file being rewritten is
// finished first.
class critical_section {
public:
    critical_section();
    ~critical_section();
    critical_section(const critical_section&) = delete;
    critical_section& operator=(const critical_section&) = delete;
};

// Ends the program: the backend gives the screen back and the process exits with this status.
[[noreturn]] void end_program(int status);

// Prints a closing message on standard output, after the screen has been given back.
void print_closing_message(const char* text);

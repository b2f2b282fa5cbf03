// platform/: what DOS and the PC gave the programs (video memory, console, keys, files, faults,
// clock, speaker, program start), on a Linux terminal. It uses only the C++ library, ncursesw
// and POSIX, and knows no screen of any program.
//
// The DOS text console over the video segment: a text window, a cursor relative to it, a
// current attribute, and output where "\n" goes down one row in the same column, "\r" goes back
// to the first column, and text wraps and scrolls inside the window, as the DOS console library
// did it.
#pragma once

#include <cstdarg>

struct text_info {
    int winleft, wintop, winright, winbottom;  // 1-based screen columns and rows
    int attribute;
    int curx, cury;  // 1-based, relative to the text window
};

text_info get_text_info();
void set_text_window(int left, int top, int right, int bottom);
void set_attr(int attr);
void set_text_color(int color);       // foreground (and blink bit), keeps the background
void set_text_background(int color);  // background 0..7, keeps the foreground
int current_attr();

void gotoxy(int x, int y);  // relative to the text window; ignored outside it
int wherex();
int wherey();

void clrscr();  // blanks of the current attribute, cursor to (1, 1)
void putch(int ch);
void cputs(const char* text);
// Stored text, such as a record's field: every byte is the one cell it shows, control bytes as
// their code page glyphs (CR, LF, BS and BEL move nothing and sound nothing); wraps like cputs.
void put_glyphs(const char* text);
int cprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Screen rectangles as character/attribute pairs, row by row (1-based, inclusive).
void save_rect(int left, int top, int right, int bottom, void* dest);
void restore_rect(int left, int top, int right, int bottom, const void* src);

// Keys: the character code, or 0 and then the scan code on the next call.
int get_key();
// A whole key: gives the scan code of an extended key (0 for a character key) and puts its
// first code, 0 for an extended key, into `key`.
int read_scan(int& key);
bool key_waiting();
// Shows the screen and waits up to `ms` milliseconds for a key; true as soon as one is waiting.
bool wait_for_key(int ms);
// Shows the video memory and the cursor as the program ends: the screen it leaves behind.
void show_last_screen();

// Shows the screen as it is now. The terminal is otherwise brought up to date only when a key is
// read: work that can keep the program from reading one (a printer being waited for) shows
// first what it has drawn, and the keys typed meanwhile stay in the type-ahead.
void show_screen();

// Whole screen text window, attribute 7, cursor home, no key half read: a program's start.
void reset_console();

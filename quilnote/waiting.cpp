#include "quilnote/waiting.h"

#include <cctype>
#include <string>

#include "core/text.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/line_output.h"
#include "platform/programs.h"
#include "platform/terminal.h"
#include "platform/termination.h"
#include "pop/pop.h"
#include "quilnote/checker.h"
#include "quilnote/state.h"

namespace {
constexpr int rounds = 200, round_ms = 50;  // about ten seconds for an answer
constexpr int esc = 27, line_char = 196;

// The prompt's message as plain lines, for a script or cron: nobody is there to answer.
[[noreturn]] void tell(const std::string& family)
{
    say(("Q u i l l m a r -- Event Checker\n\n You have events waiting to be taken\n care of in "
         "the file " +
         family +
         ".\n\n In addition, there may be events that\n need attending to in other files.\n")
            .c_str());
    leave();
}

// The terminal's screen under the window shows the checker's own lines, as the terminal did:
// the window stands over them and gives them back when it closes.
void take_terminal()
{
    terminal_needs(65, 21);  // the window with its shadow and margins
    start_terminal();
    took_terminal = true;
    reset_console();
    clrscr();
    for (char ch : checker_lines) {
        if (ch == '\n')
            putch('\r');  // standard output's line end is a new line at its first column
        putch(ch);
    }
}

void draw_prompt(const std::string& family)
{
    pop_up(21, 8, 39, 11, 7, 14, 2);
    set_text_color(7);
    cputs(" ");
    set_text_color(0);
    cputs("Q u i l l m a r -- Event Checker\n\r");
    set_text_color(14);
    for (int i = 0; i < 39; ++i)
        putch(line_char);
    set_text_color(15);
    cputs("\n You have events waiting to be taken");
    cputs("\n\r care of in the file");
    set_text_color(0);
    cprintf(" %s.", family.c_str());
    set_text_color(15);
    cputs("\n\n\r In addition, there may be events that");
    cputs("\n\r need attending to in other files.");
    set_text_color(4);
    cputs("\n\n\r   Should I run Quillmar now? (Y/N)");
    gotoxy(1, 1);
}

// A terminal without a separate screen for the prompt keeps what the prompt drew: it is
// cleared and the checker's own lines are written again.
[[noreturn]] void close_and_leave()
{
    clear_pop();
    if (took_terminal && !terminal_has_alternate_screen())
        print_closing_message((terminal_clear_text() + checker_lines).c_str());
    leave();
}
}  // namespace

void waiting(const char* file)
{
    std::string family = file;
    family = family.substr(0, family.find('.'));
    if (on_line_output()) {
        if (!terminal_at_hand())
            tell(family);
        take_terminal();
    }
    draw_prompt(family);
    for (int round = 0; round < rounds; ++round) {
        if (!wait_for_key(round_ms))
            continue;
        int key = 0;
        read_scan(key);
        key = std::tolower(key);
        if (key == 'y')
            run_quillmar();
        if (key == 'n' || key == esc)
            close_and_leave();
    }
    close_and_leave();
}

void run_quillmar()
{
    clrscr();
    set_text_color(0);
    clear_pop();
    dos_change_dir(old_dir);
    std::string path = quillmar;
    path.resize(static_cast<std::size_t>(find_end(quillmar)));
    if (!path.empty())
        run_program(path);
    end_program(0);
}

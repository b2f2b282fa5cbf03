#include "quilnote/waiting.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "core/text.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/line_output.h"
#include "platform/programs.h"
#include "platform/terminal.h"
#include "platform/termination.h"
#include "platform/video.h"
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

// The checker's own lines on the screen the window stands over, ending where `end` says (on a
// blank screen, from the top); rows above or below the screen are left out. The cursor is left
// after them, for the shell to go on from there when the window is gone.
void put_checker_lines(std::optional<screen_spot> end)
{
    std::vector<std::string> lines{""};
    for (char ch : checker_lines) {
        if (ch == '\n')
            lines.emplace_back();
        else if (ch != '\r')  // each line starts at the first column anyway
            lines.back() += ch;
    }
    const int first_row = end ? end->row - static_cast<int>(lines.size()) + 1 : 1;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        int row = first_row + static_cast<int>(k);
        if (row < 1 || row > screen_rows)
            continue;
        gotoxy(1, row);
        cputs(lines[k].substr(0, screen_cols).c_str());
    }
    int last_row = first_row + static_cast<int>(lines.size()) - 1;
    gotoxy(static_cast<int>(lines.back().size()) + 1, std::clamp(last_row, 1, screen_rows));
}

// The window stands over the checker's lines and gives them back when it closes, as over the
// DOS screen: a terminal without a separate screen for the prompt keeps its earlier text too.
void take_terminal()
{
    terminal_needs(65, 21);  // the window with its shadow and margins
    std::optional<screen_spot> end = start_terminal_over_text();
    reset_console();
    clrscr();
    put_checker_lines(end);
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

[[noreturn]] void close_and_leave()
{
    clear_pop();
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

/*
 * Holds the checker's globals and sets them, along with the lower layers' window, console, screen
 * and clock state, back to their starting values.
 */
#include "quilnote/state.h"

#include <cstring>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/programs.h"
#include "platform/video.h"

char quillmar[120];
char old_dir[PATH_MAX];
char this_exe[PATH_MAX];
std::string checker_lines;

void reset_state()
{
    std::memset(quillmar, 0, sizeof quillmar);
    std::memset(old_dir, 0, sizeof old_dir);
    std::memset(this_exe, 0, sizeof this_exe);
    // The copy stops one byte short of the buffer, so the last zero written above stays and ends
    // even a path cut to fit.
    own_program_file().copy(this_exe, sizeof this_exe - 1);
    checker_lines.clear();
    std::memset(today, 0, sizeof today);
    reset_windows();
    reset_console();
    std::memset(video_memory(), 0, screen_cells * 2);
    clear_fixed_date();
}

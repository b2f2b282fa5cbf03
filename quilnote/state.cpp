#include "quilnote/state.h"

#include <cstring>

#include "platform/programs.h"

char quillmar[120];
char old_dir[PATH_MAX];
char this_exe[PATH_MAX];
std::string checker_lines;

void reset_state()
{
    std::memset(quillmar, 0, sizeof quillmar);
    std::memset(old_dir, 0, sizeof old_dir);
    std::memset(this_exe, 0, sizeof this_exe);
    std::string own = own_program_file();
    own.copy(this_exe, sizeof this_exe - 1);
    checker_lines.clear();
}

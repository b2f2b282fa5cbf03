#include "quilnote/checker.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/dates.h"
#include "core/due_events.h"
#include "core/program_file.h"
#include "core/settings_slots.h"
#include "core/text.h"
#include "platform/backend.h"
#include "platform/files.h"
#include "platform/termination.h"
#include "quilnote/state.h"
#include "quilnote/waiting.h"

namespace {
constexpr const char* usage_texts[] = {
    "\nUSAGE: quilnote [-h] [directory]",
    "\n\n-h\n  help option which displays this",
    "\ndirectory\n",
    "  specifies which directory to search for the Quillmar data files.  If",
    "\n  omitted, searches the last directory specified.  c:\\quillmar\\data",
    "\n  is the default.\n",
};

// "-" starts an option. So does "/", as DOS switches go (/?), unless the text is the host path
// of a directory.
bool asks_for_usage(const char* arg)
{
    return arg[0] == '-' || (arg[0] == '/' && !dos_is_dir(arg));
}

// The remembered directory: the text of the field up to its NUL, trailing blanks removed.
std::string remembered_dir()
{
    char field[100];
    quilnote_block().copy(qn_slot::remembered_dir, field, sizeof field);
    field[sizeof field - 1] = '\0';
    std::string dir = field;
    dir.resize(static_cast<std::size_t>(find_end(dir.c_str())));
    return dir;
}

// True when `dir` names its directory from the current one: no drive, no leading "\" or "/".
bool from_current_dir(const std::string& dir)
{
    bool drive =
        dir.size() >= 2 && dir[1] == ':' && std::isalpha(static_cast<unsigned char>(dir[0]));
    return !drive && !dir.empty() && dir[0] != '\\' && dir[0] != '/';
}

// Standard output carries the lines a batch file may compare; this goes beside them. The status
// stays 0: the search still runs.
void not_remembered(const char* dir, const std::string& why)
{
    std::fprintf(stderr, "quilnote: %s is searched but not remembered: %s\n", dir, why.c_str());
}

std::string why_not_written(const rewrite_result& result)
{
    const std::string file = this_exe;
    switch (result.result) {
    case slot_write::not_permitted:
        return "this user may not change " + file + " or its directory";
    case slot_write::unreadable:
        return file + " cannot be read as the checker's program file (" +
               std::strerror(result.error) + ")";
    case slot_write::not_a_file: return file + " is not a plain file";
    default: return file + " could not be rewritten (" + std::strerror(result.error) + ")";
    }
}

// A save of the settings, or of the remembered directory, that a kill cut short is settled
// before the checker writes its own file again; standard error says so (standard output keeps
// the lines a batch file may compare).
void settle_interrupted_saves()
{
    std::string manager = quillmar;
    manager.resize(static_cast<std::size_t>(find_end(manager.c_str())));
    const save_recovery found = finish_interrupted_saves({this_exe, manager});
    if (found.finished > 0)
        std::fprintf(stderr, "quilnote: a save of the settings cut short has been completed\n");
    if (found.taken_back > 0)
        std::fprintf(stderr, "quilnote: a save of the settings cut short has been taken back\n");
    if (found.unfinished > 0)
        std::fprintf(stderr, "quilnote: a save of the settings cut short could not be settled; "
                             "its files are left beside %s\n", this_exe);
}

[[noreturn]] void scan()
{
    for (const std::string& name : dos_find(".", "*.evn")) {
        say(("Checking " + name + "\n\r").c_str());
        if (has_due_event(name.c_str(), today))
            waiting(name.c_str());
    }
    leave();
}
}  // namespace

void say(const char* text)
{
    checker_lines += text;
    current_backend().write_stdout(text);
}

void leave()
{
    dos_change_dir(old_dir);
    end_program(0);
}

void new_dir(const char* dir)
{
    // The field holds the text, its NUL and blanks in 99 bytes; a text of 99 characters ends at
    // the field's final NUL. A longer text is searched but not remembered.
    std::string field = dir;
    if (field.size() > 99) {
        not_remembered(dir, "its name is longer than 99 characters");
        return;
    }
    if (field.size() < 99)
        field += '\0';
    field.resize(99, ' ');
    const slot_change change{qn_slot::remembered_dir, field};
    const program_rewrite own{this_exe, quilnote_settings, {&change, 1}};
    const rewrite_result result = write_slots_together({&own, 1});
    if (result.result != slot_write::written && result.result != slot_write::unchanged)
        not_remembered(dir, why_not_written(result));
}

void check_events(int argc, char** argv)
{
    get_today();
    quilnote_block().copy(qn_slot::quillmar, quillmar, sizeof quillmar);
    dos_current_dir().copy(old_dir, sizeof old_dir - 1);
    const char* argument = argc > 1 ? argv[1] : nullptr;
    if (argument != nullptr && asks_for_usage(argument)) {
        for (const char* text : usage_texts)
            say(text);
        end_program(0);
    }
    say("Type quilnote -h for instructions\n");
    settle_interrupted_saves();
    const std::string remembered = remembered_dir();
    std::string dir = argument != nullptr ? argument : remembered;
    if (!dos_change_dir(dir)) {
        // Only a directory that exists is remembered, so a mistyped one costs one run. The line
        // is ended: DOS began a new line for its prompt, a Linux shell does not.
        say("\nERROR: invalid directory specified.\n");
        end_program(0);
    }
    // The checker is run from anywhere (a shell's start-up file), so a directory named from the
    // current one is remembered as the directory it is.
    if (from_current_dir(dir))
        dir = dos_current_dir();
    if (argument != nullptr && dir != remembered)
        new_dir(dir.c_str());
    scan();
}

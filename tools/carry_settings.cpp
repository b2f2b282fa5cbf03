// Keeps the user's settings across a reinstall.
//
//   carry_settings INSTALLED FRESH
//
// INSTALLED is the program file in use, FRESH the newly built one that is to take its place
// (quillmar.exe or quilnote.exe, told by its name). Every settings slot of INSTALLED is written
// into FRESH, through the program-file writer, so FRESH starts with what setup (and the checker)
// made of INSTALLED. An INSTALLED file that holds no readable block of this layout is left out
// with a note, and FRESH keeps its shipped settings.
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/program_file.h"
#include "core/settings_slots.h"

namespace {
const program_settings* program_named(const std::string& path)
{
    std::string name = path.substr(path.find_last_of('/') + 1);
    for (const program_settings* program : settings_programs)
        if (name == program->file)
            return program;
    return nullptr;
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: carry_settings INSTALLED FRESH\n";
        return 2;
    }
    const std::string installed = argv[1], fresh = argv[2];
    const program_settings* program = program_named(fresh);
    if (program == nullptr) {
        std::cerr << fresh << ": not a program file with settings\n";
        return 2;
    }
    slot_values values;
    if (!read_slots(installed, *program, values)) {
        std::cerr << installed
                  << ": no settings of this version in it; the shipped ones are kept\n";
        return 0;
    }
    std::vector<slot_change> changes;
    for (const settings_slot& slot : program->slots)
        changes.push_back({slot.id, values[static_cast<std::size_t>(slot.id)].substr(
                                        0, static_cast<std::size_t>(slot_writable(slot)))});
    slot_write result = write_slots(fresh, *program, changes);
    if (result != slot_write::written && result != slot_write::unchanged) {
        std::cerr << fresh << ": the settings could not be carried over\n";
        return 1;
    }
    return 0;
}

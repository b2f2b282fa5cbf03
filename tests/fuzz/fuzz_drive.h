// What every fuzz target stands on: a private drive C: with the program and data directories
// and the built help file, made once per process, and a fresh program state for each input.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/dates.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "pop/pop.h"
#include "quillmar/state.h"

inline const std::filesystem::path& fuzz_drive()
{
    static const std::filesystem::path root = [] {
        char pattern[] = "/tmp/quillmar-fuzz-XXXXXX";
        std::filesystem::path made = mkdtemp(pattern);
        std::filesystem::create_directories(made / "quillmar/data");
        std::filesystem::copy_file(QUILLMAR_HELP_FILE_PATH, made / "quillmar/quillmar.hlp");
        setenv("QUILLMAR_DRIVE_C", made.c_str(), 1);
        return made;
    }();
    return root;
}

inline void write_file(const std::string& relative, const std::string& bytes)
{
    std::ofstream(fuzz_drive() / relative, std::ios::binary | std::ios::trunc) << bytes;
}

// The program as it starts, on `screen`, with a fixed today.
inline void fresh_program(backend& screen)
{
    fuzz_drive();
    reset_console();
    pop_num = 0;
    reset_state();
    set_backend(&screen);
    set_fixed_date({2026, 12, 22});
    get_today();
}

// A fault found: the input that made it is kept by libFuzzer.
inline void require(bool holds)
{
    if (!holds)
        __builtin_trap();
}

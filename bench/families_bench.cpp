// Times the select screen of the data families on data directories of 100, 2,000 and 10,000
// families (a contact and an event file each, in random order), from the key that opens it to
// the first key it waits for, and prints each figure beside the time /bin/ls takes to list the
// same directory, measured in the same run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

#include "platform/console.h"
#include "platform/headless.h"
#include "pop/pop.h"
#include "quillmar/families/change_family.h"
#include "quillmar/families/family_list.h"
#include "quillmar/state.h"
#include "quillmar/store/family_files.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {
constexpr int repetitions = 5;

// Takes its own copy of the values, so sorting leaves the caller's order alone. With the 5 runs of
// `time_ms` it gives index 2, the third smallest; an empty vector would be read out of range.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Calls `work` five times in a row with nothing restored in between, so it must be repeatable. The
// median keeps one slow run, such as a first one with cold caches, out of the figure.
template <typename Work>
double time_ms(Work work)
{
    std::vector<double> runs;
    for (int k = 0; k < repetitions; ++k) {
        auto start = std::chrono::steady_clock::now();
        work();
        runs.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    return median(runs);
}

void make_families(const fs::path& data, std::size_t n)
{
    // Seeded with the family count, so a given size gets the same names and creation order on
    // every run.
    std::mt19937 random(static_cast<unsigned>(n));
    std::set<std::string> names;
    // The set drops a repeated name, so the loop runs until there are n distinct ones, not n
    // draws.
    while (names.size() < n) {
        std::string name(8, ' ');
        for (char& ch : name)
            ch = static_cast<char>('a' + random() % 26);
        names.insert(name);
    }
    std::vector<std::string> order(names.begin(), names.end());
    // The set hands the names over sorted; without the shuffle the files would be created in
    // alphabetical order.
    std::shuffle(order.begin(), order.end(), random);
    for (const std::string& name : order) {
        // Each unnamed stream creates an empty file and closes it at the end of its statement.
        std::ofstream(data / (name + ".dat"));
        std::ofstream(data / (name + ".evn"));
    }
}

void run_ls(const fs::path& data)
{
    std::string dir = data.string();
    char* argv[] = {const_cast<char*>("ls"), dir.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Sends descriptor 1, standard output, to /dev/null opened for writing, so no terminal output
    // is timed.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 1, 0);
    pid_t child;
    if (posix_spawn(&child, "/bin/ls", &actions, nullptr, argv, environ) == 0) {
        int status;
        waitpid(child, &status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
}

// The select screen from its start to its first wait for a key, then Esc.
void open_select_screen()
{
    headless_backend keys;
    // Queued before the screen opens, so its first wait finds a key at once.
    keys.key(27);
    set_backend(&keys);
    change_data_family();
    // `keys` dies with this function, so the pointer to it must be taken back first.
    set_backend(nullptr);
}
}  // namespace

int main()
{
    char pattern[] = "/tmp/quillmar-families-bench-XXXXXX";
    const fs::path root = mkdtemp(pattern);
    setenv("QUILLMAR_DRIVE_C", root.c_str(), 1);
    std::printf("%8s  %-40s %10s %8s\n", "families", "operation", "ms", "x ls");
    for (std::size_t n : {100u, 2000u, 10000u}) {
        const fs::path data = root / "quillmar" / "data";
        // Clears the previous size's families, which would otherwise add to the count checked
        // below.
        fs::remove_all(root / "quillmar");
        fs::create_directories(data);
        std::ofstream(root / "quillmar" / "quillmar.hlp") << "help";
        make_families(data, n);
        reset_console();
        reset_state();
        std::strcpy(family, "contacts");
        make_file_names();

        double ls = time_ms([&] { run_ls(data); });
        double list = time_ms([] { list_data_families(); });
        double screen = time_ms(open_select_screen);
        if (static_cast<std::size_t>(get_families()) != n)
            std::printf("wrong count: %d families listed\n", get_families());
        std::printf("%8zu  %-40s %10.1f %8.1f\n", n, "reference: /bin/ls of the directory", ls,
                    1.0);
        // The last column is the time divided by that of ls: 6 ms against 4 ms prints 1.5.
        std::printf("%8zu  %-40s %10.1f %8.1f\n", n, "families file built", list, list / ls);
        std::printf("%8zu  %-40s %10.1f %8.1f\n", n, "select screen opened and left", screen,
                    screen / ls);
    }
    fs::remove_all(root);
}

// What both benchmarks share: medians, the system calls of a step, and the two references every
// figure is set beside, taken in the benchmark's own process in the same run: a copy of the
// file, and the same copy flushed to the disk (the least a crash-safe rewrite of it costs).
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/files.h"

extern char** environ;

namespace bench {

struct usage {
    double ms = 0;
    long syscalls = 0;  // read and write calls (syscr + syscw of /proc/self/io)
};

inline long io_calls()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    long value = 0, calls = 0;
    while (io >> key >> value)
        if (key == "syscr:" || key == "syscw:")
            calls += value;
    return calls;
}

inline usage measure(const std::function<void()>& step)
{
    long calls = io_calls();
    auto start = std::chrono::steady_clock::now();
    step();
    auto end = std::chrono::steady_clock::now();
    return {std::chrono::duration<double, std::milli>(end - start).count(), io_calls() - calls};
}

inline usage median(std::vector<usage> runs)
{
    std::sort(runs.begin(), runs.end(), [](const usage& a, const usage& b) { return a.ms < b.ms; });
    return runs[runs.size() / 2];
}

// Copies `from` to the new file `to` as cp does (copy_file_range), flushing the copy to the disk
// when `flush` is set.
inline void copy_file_once(const std::string& from, const std::string& to, bool flush)
{
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (in < 0 || out < 0) {
        std::perror(to.c_str());
        std::exit(1);
    }
    off_t at = 0;
    while (ssize_t moved = ::copy_file_range(in, &at, out, nullptr, 1 << 30, 0))
        if (moved < 0) {
            std::perror("copy_file_range");
            std::exit(1);
        }
    if (flush && ::fsync(out) != 0) {
        std::perror("fsync");
        std::exit(1);
    }
    ::close(out);
    ::close(in);
}

// What a crash-safe rewrite of `from` cannot do without: the copy flushed (copy_file_once), then
// renamed over `target` and the directory flushed, so that the new name lasts too.
inline void replace_file_once(const std::string& from, const std::string& target)
{
    const std::string copy = target + ".new";
    copy_file_once(from, copy, true);
    const std::string dir = std::filesystem::path(target).parent_path().string();
    int directory = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0 || ::rename(copy.c_str(), target.c_str()) != 0 || ::fsync(directory) != 0) {
        std::perror(target.c_str());
        std::exit(1);
    }
    ::close(directory);
}

// The median of `runs` replacements of a file in `dir` by a copy of `from`, as
// replace_file_once makes them, each over the copy the one before made. The replaced file is
// held open until after the timing, as the program holds it, so that the freeing of its pages
// that its last name's going would bring is not counted.
inline usage reference_replace(const std::string& from, const std::string& dir, int runs)
{
    const std::string target = dir + "/reference.replaced";
    copy_file_once(from, target, true);
    std::vector<usage> timed;
    for (int i = 0; i < runs; ++i) {
        ::sync();
        int replaced = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
        timed.push_back(measure([&] { replace_file_once(from, target); }));
        ::close(replaced);
    }
    ::unlink(target.c_str());
    return median(timed);
}

// The median of `runs` copies of `from` into `dir`, each into a new file. Each is taken as the
// steps are: after `restore` (untimed) has written the family's files afresh, with nothing
// waiting to be written out when it starts.
inline usage reference_copy(const std::string& from, const std::string& dir, bool flush, int runs,
                            const std::function<void()>& restore)
{
    const std::string to = dir + "/reference.copy";
    std::vector<usage> timed;
    for (int i = 0; i < runs; ++i) {
        ::unlink(to.c_str());
        restore();
        ::sync();
        timed.push_back(measure([&] { copy_file_once(from, to, flush); }));
    }
    ::unlink(to.c_str());
    return median(timed);
}

// Runs a program to its end with input and output on /dev/null; gives the milliseconds from its
// start to its exit (-1 when it could not be started). `status`, when given, gets its exit status.
inline double program_run_ms(std::vector<std::string> args, int* status = nullptr)
{
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], &files, nullptr, argv.data(), environ) != 0)
        return -1;
    int ended = 0;
    waitpid(child, &ended, 0);
    auto took = std::chrono::steady_clock::now() - start;
    posix_spawn_file_actions_destroy(&files);
    if (status != nullptr)
        *status = WIFEXITED(ended) ? WEXITSTATUS(ended) : -1;
    return std::chrono::duration<double, std::milli>(took).count();
}

// The median of `runs` runs of a program, after one that brings its files into the page cache
// and the program into memory.
inline double program_ms(int runs, const std::vector<std::string>& args)
{
    program_run_ms(args);
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(program_run_ms(args));
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The benchmark's directory: the one named on its command line, else a new one under /tmp
// (`made` is then set: it goes at the end). It is drive C: for the programs and the store.
inline std::string drive_directory(int argc, char** argv, bool& made)
{
    std::string dir;
    made = argc <= 1;
    if (!made) {
        dir = std::filesystem::absolute(argv[1]).string();
        std::filesystem::create_directories(dir);
    } else {
        char pattern[] = "/tmp/quillmar-bench-XXXXXX";
        dir = mkdtemp(pattern);
    }
    setenv("QUILLMAR_DRIVE_C", dir.c_str(), 1);
    std::filesystem::create_directories(dir + "/quillmar/data");
    std::ofstream(dir + "/quillmar/quillmar.hlp") << "";
    return dir;
}

struct references {
    usage copy, flushed;
};

inline void print_header(const char* unit)
{
    std::printf("| %7s | %-44s | %8s | %8s | %6s | %12s |\n", unit, "step", "ms", "syscalls",
                "x copy", "x copy+fsync");
    std::printf(
        "|--------:|:---------------------------------------------|---------:|---------:|"
        "-------:|-------------:|\n");
}

inline void print_row(std::size_t count, const char* step, const usage& figures,
                      const references& ref)
{
    // Calls made by another process (the program in a pty) are not counted: -1, shown as "-".
    const std::string calls = figures.syscalls < 0 ? "-" : std::to_string(figures.syscalls);
    std::printf("| %7zu | %-44s | %8.2f | %8s | %6.2f | %12.2f |\n", count, step, figures.ms,
                calls.c_str(), figures.ms / ref.copy.ms, figures.ms / ref.flushed.ms);
}

}  // namespace bench

// A save killed at any moment: setup's save of both program files, and the checker remembering
// its directory, are killed with SIGKILL at each of their disk calls and at random moments; the
// next program to start (the checker, setup or the manager) must then find both program files of
// one save, each a whole program file, and nothing else beside them.
#include <csignal>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/program_file.h"
#include "setup/program_files.h"
#include "tests/screen/program_dir.h"
#include "tests/screen/setup_fixture.h"

namespace fs = std::filesystem;

namespace {
// The child dies at its kill_at-th call that changes the disk (0: never).
int kill_at = 0, disk_calls = 0;

template <typename Function>
Function next_definition(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

void count_disk_call()
{
    if (kill_at > 0 && ++disk_calls == kill_at)
        raise(SIGKILL);
}
}  // namespace

extern "C" int fsync(int fd)
{
    count_disk_call();
    static const auto real = next_definition<int (*)(int)>("fsync");
    return real(fd);
}

extern "C" int rename(const char* from, const char* to)
{
    count_disk_call();
    static const auto real = next_definition<int (*)(const char*, const char*)>("rename");
    return real(from, to);
}

extern "C" int link(const char* from, const char* to)
{
    count_disk_call();
    static const auto real = next_definition<int (*)(const char*, const char*)>("link");
    return real(from, to);
}

extern "C" int unlink(const char* name)
{
    count_disk_call();
    static const auto real = next_definition<int (*)(const char*)>("unlink");
    return real(name);
}

namespace {
// The two program files as one state of the directory.
struct pair_of_files {
    std::string manager, checker;
    bool operator==(const pair_of_files&) const = default;
};

// How the next program starts, each as the program itself settles a save cut short.
enum class next_program { checker, setup, manager };

class save_kill_test : public setup_test {
protected:
    pair_of_files now() const { return {dir.read("quillmar.exe"), dir.read("quilnote.exe")}; }
    void put(const pair_of_files& files) const
    {
        dir.write("quillmar.exe", files.manager);
        dir.write("quilnote.exe", files.checker);
        fs::permissions(dir.path("quillmar.exe"), fs::perms(0755));
        fs::permissions(dir.path("quilnote.exe"), fs::perms(0755));
    }

    // setup's save of a new program directory: both files change.
    static void save(const char* directory)
    {
        get_prog_values();
        set_text(prog_dir, directory, 57);
        lines_per_page = 72;
        if (write_values().file != nullptr)
            _exit(3);
    }

    // Runs `work` in a child that is killed at its `at`-th disk call; true when it was.
    static bool killed_at(int at, void (*work)())
    {
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) {
            kill_at = at;
            disk_calls = 0;
            work();
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

    void start(next_program next) const
    {
        switch (next) {
        case next_program::checker: {
            // A directory that is not there: the checker settles, then stops before remembering.
            const pid_t child = fork();
            if (child == 0) {
                int null = open("/dev/null", O_WRONLY);
                dup2(null, STDOUT_FILENO), dup2(null, STDERR_FILENO);
                const std::string exe = dir.path("quilnote.exe").string();
                execl(exe.c_str(), exe.c_str(), "no-such-directory", nullptr);
                _exit(127);
            }
            int status = 0;
            waitpid(child, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the checker ran";
            break;
        }
        case next_program::setup: finish_interrupted_save(nullptr); break;
        case next_program::manager: finish_interrupted_saves({dir.path("quillmar.exe")}); break;
        }
    }

    // After the next start: the files of one of `states`, whole, and no other name beside them.
    void expect_one_of(const std::vector<pair_of_files>& states, const std::string& what) const
    {
        const pair_of_files found = now();
        bool known = false;
        for (const pair_of_files& state : states)
            known = known || found == state;
        EXPECT_TRUE(known) << what << ": the program files are not those of one save";
        slot_values values;
        EXPECT_TRUE(read_slots(dir.path("quillmar.exe"), quillmar_settings, values)) << what;
        EXPECT_TRUE(read_slots(dir.path("quilnote.exe"), quilnote_settings, values)) << what;
        EXPECT_EQ(dir.entries(), (std::vector<std::string>{"quillmar.exe", "quilnote.exe"}))
            << what << ": something is left beside the program files";
    }

    // The state a whole save of `directory` leaves, from the shipped files.
    pair_of_files saved(const char* directory) const
    {
        put(shipped);
        killed_at(0, directory[3] == 'a' ? +[] { save("c:\\apps\\"); } : +[] { save("d:\\b\\"); });
        return now();
    }

    program_dir dir;
    const pair_of_files shipped = now();
};

constexpr next_program every_next[] = {next_program::checker, next_program::setup,
                                       next_program::manager};

TEST_F(save_kill_test, a_save_killed_at_each_disk_call_is_whole_at_the_next_start)
{
    const pair_of_files after = saved("c:\\apps\\");
    ASSERT_NE(after.manager, shipped.manager);
    ASSERT_NE(after.checker, shipped.checker);
    int kills = 0, completed = 0;
    // Each round kills the save one disk call later, until a save runs to its end.
    for (int at = 1; at < 200; ++at) {
        put(shipped);
        if (!killed_at(at, [] { save("c:\\apps\\"); }))
            break;
        ++kills;
        start(every_next[at % 3]);
        expect_one_of({shipped, after}, "killed at disk call " + std::to_string(at));
        completed += now() == after;
    }
    EXPECT_GT(kills, 3) << "the save was hardly killed: the kills did not reach it";
    EXPECT_GT(completed, 0) << "no kill came after the save's journal";
    EXPECT_LT(completed, kills) << "no kill came before the save's journal";
}

TEST_F(save_kill_test, a_save_killed_before_each_rename_is_whole_at_the_next_start)
{
    const pair_of_files after = saved("c:\\apps\\");
    for (int file : {0, 1}) {
        for (next_program next : every_next) {
            put(shipped);
            static int kill_before;
            kill_before = file;
            killed_at(0, [] {
                program_file_before_rename = [](int at) {
                    if (at == kill_before)
                        raise(SIGKILL);
                };
                save("c:\\apps\\");
            });
            start(next);
            expect_one_of({after}, "killed before rename " + std::to_string(file));
        }
    }
}

TEST_F(save_kill_test, saves_killed_at_random_moments_are_whole_at_the_next_start)
{
    const pair_of_files a = saved("c:\\apps\\"), b = saved("d:\\b\\");
    put(shipped);
    std::mt19937 random(21);
    for (int round = 0; round < 40; ++round) {
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0)
            for (;;)
                save("c:\\apps\\"), save("d:\\b\\");
        const int spins = static_cast<int>(random() % 20000);
        for (int spin = 0; spin < spins; ++spin)
            sched_yield();
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        start(every_next[round % 3]);
        expect_one_of({shipped, a, b}, "random kill " + std::to_string(round));
    }
}

// The checker remembering its directory is a save of one file: a kill at any of its disk calls
// leaves the old file or the new one, and its copy is removed at the next start.
TEST_F(save_kill_test, the_checker_remembering_its_directory_killed_at_each_disk_call)
{
    static const std::string searched = dir.path("").string() + "/events";
    auto remember = [] {
        std::string field = searched + '\0';
        field.resize(99, ' ');
        const slot_change change{qn_slot::remembered_dir, field};
        if (write_slots("quilnote.exe", quilnote_settings, {&change, 1}) != slot_write::written)
            _exit(3);
    };
    put(shipped);
    killed_at(0, remember);
    const pair_of_files after = now();
    ASSERT_NE(after.checker, shipped.checker);
    int kills = 0;
    for (int at = 1; at < 100; ++at) {
        put(shipped);
        if (!killed_at(at, remember))
            break;
        ++kills;
        start(every_next[at % 3]);
        expect_one_of({shipped, after}, "checker killed at disk call " + std::to_string(at));
    }
    EXPECT_GT(kills, 0);
}
}  // namespace

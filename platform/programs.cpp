#include "platform/programs.h"

#include <cerrno>
#include <climits>
#include <csignal>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/backend.h"
#include "platform/files.h"

extern char** environ;

std::string own_program_file()
{
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return "";
    return {path, static_cast<std::size_t>(length)};
}

namespace {
// While it lives, INT and QUIT are ignored, and TERM and HUP simply end this program: the
// terminal belongs to the started one, so the handlers that would give it back stay out of it.
// Afterwards all four are handled as before.
class signals_for_waiting {
public:
    signals_for_waiting()
    {
        set(SIGINT, SIG_IGN, 0);
        set(SIGQUIT, SIG_IGN, 1);
        set(SIGTERM, SIG_DFL, 2);
        set(SIGHUP, SIG_DFL, 3);
    }
    ~signals_for_waiting()
    {
        int k = 0;
        for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP})
            sigaction(sig, &before_[k++], nullptr);
    }
    signals_for_waiting(const signals_for_waiting&) = delete;
    signals_for_waiting& operator=(const signals_for_waiting&) = delete;

private:
    void set(int sig, void (*handler)(int), int k)
    {
        struct sigaction action {};
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        sigaction(sig, &action, &before_[k]);
    }
    struct sigaction before_[4]{};
};

// The started program has every signal as a freshly started one does: INT and QUIT back at
// their defaults (they are ignored here meanwhile) and nothing blocked.
int spawn(const std::string& path, pid_t& child)
{
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults, none;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGQUIT);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    int failed = posix_spawn(&child, path.c_str(), nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    return failed;
}
}  // namespace

int run_program(const std::string& dos_path)
{
    std::string path = host_path(dos_path);
    current_backend().give_back();
    signals_for_waiting meanwhile;
    pid_t child = 0;
    if (spawn(path, child) != 0)
        return -1;
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

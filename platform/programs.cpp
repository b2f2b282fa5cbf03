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
// INT and QUIT ignored while it lives, as they were before once it ends.
class signals_ignored {
public:
    signals_ignored()
    {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGINT, &ignore, &int_before_);
        sigaction(SIGQUIT, &ignore, &quit_before_);
    }
    ~signals_ignored()
    {
        sigaction(SIGINT, &int_before_, nullptr);
        sigaction(SIGQUIT, &quit_before_, nullptr);
    }
    signals_ignored(const signals_ignored&) = delete;
    signals_ignored& operator=(const signals_ignored&) = delete;

private:
    struct sigaction int_before_ {
    }, quit_before_{};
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
    signals_ignored meanwhile;
    pid_t child = 0;
    if (spawn(path, child) != 0)
        return -1;
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

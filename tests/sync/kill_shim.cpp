// Preloaded into a program under test: it dies by SIGKILL at its KILL_AT_DISK_CALL-th call that
// makes a file change last (fsync, renameat), so a test can stop it between any two steps of
// writing its files. Unset or 0: it never does.
#include <csignal>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {
void count_disk_call()
{
    static const long kill_at = [] {
        const char* at = std::getenv("KILL_AT_DISK_CALL");
        return at != nullptr ? std::strtol(at, nullptr, 10) : 0L;
    }();
    static long calls = 0;
    if (kill_at > 0 && ++calls == kill_at)
        raise(SIGKILL);
}

template <typename Function>
Function next_definition(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}
}  // namespace

extern "C" int fsync(int fd)
{
    count_disk_call();
    static const auto real = next_definition<int (*)(int)>("fsync");
    return real(fd);
}

extern "C" int renameat(int from_dir, const char* from, int to_dir, const char* to)
{
    count_disk_call();
    static const auto real =
        next_definition<int (*)(int, const char*, int, const char*)>("renameat");
    return real(from_dir, from, to_dir, to);
}

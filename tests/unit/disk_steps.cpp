/*
 * Defines fsync, rename and renameat itself, passes every call on to the next definition the
 * dynamic linker finds, and records the ones that return 0 while recording is on. Constructing a
 * disk_steps empties the one shared log and switches recording on; destroying it switches
 * recording off. The queries then search that log: back to the last rename onto a target, back
 * from there for a flush of the old name, and forward for a flush of the directory.
 */
#include "tests/unit/disk_steps.h"

#include <cstdio>
#include <system_error>

#include <dlfcn.h>
#include <fcntl.h>

namespace fs = std::filesystem;

namespace {
bool keeping = false;

std::vector<disk_step>& steps()
{
    static std::vector<disk_step> kept;
    return kept;
}

template <typename Function>
Function next_definition(const char* name)
{
    // RTLD_NEXT searches only the objects loaded after this one; a lookup from the start could
    // find the wrapper itself and recurse without end.
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// A name with its directories resolved, so that every spelling of one name compares equal; the
// last component is kept as it is (the name a rename takes away is gone afterwards).
fs::path resolved(const fs::path& name)
{
    std::error_code ignored;
    const fs::path whole = fs::absolute(name, ignored);
    return fs::weakly_canonical(whole.parent_path(), ignored) / whole.filename();
}

fs::path path_of(int fd)
{
    // The kernel keeps a link per open descriptor under /proc, which gives back the name that
    // fsync is not told.
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    std::error_code ignored;
    return fs::read_symlink(link, ignored);
}
}  // namespace

extern "C" int fsync(int fd)
{
    static const auto real = next_definition<int (*)(int)>("fsync");
    const int result = real(fd);
    if (keeping && result == 0)
        steps().push_back({disk_step::flush, path_of(fd), {}});
    return result;
}

extern "C" int rename(const char* from, const char* to)
{
    static const auto real = next_definition<int (*)(const char*, const char*)>("rename");
    const fs::path old_name = keeping ? resolved(from) : fs::path();
    const int result = real(from, to);
    if (keeping && result == 0)
        steps().push_back({disk_step::rename, old_name, resolved(to)});
    return result;
}

// The same for a rename relative to directory descriptors, as a family's held directory does.
extern "C" int renameat(int from_dir, const char* from, int to_dir, const char* to)
{
    static const auto real =
        next_definition<int (*)(int, const char*, int, const char*)>("renameat");
    // Follows the rule of renameat: an absolute name, or AT_FDCWD, ignores the descriptor, while
    // other names are joined to the directory it stands for.
    auto name_at = [](int dir, const char* name) {
        return dir == AT_FDCWD || name[0] == '/' ? resolved(name) : resolved(path_of(dir) / name);
    };
    const fs::path old_name = keeping ? name_at(from_dir, from) : fs::path();
    const int result = real(from_dir, from, to_dir, to);
    if (keeping && result == 0)
        steps().push_back({disk_step::rename, old_name, name_at(to_dir, to)});
    return result;
}

disk_steps::disk_steps()
{
    steps().clear();
    keeping = true;
}

disk_steps::~disk_steps() { keeping = false; }

const std::vector<disk_step>& disk_steps::log() const { return steps(); }

std::size_t disk_steps::rename_to(const fs::path& target) const
{
    const fs::path name = resolved(target);
    // Testing before decrementing keeps the unsigned index from wrapping: three steps are visited
    // as 2, 1, 0, and an empty log returns 0, its size.
    for (std::size_t at = log().size(); at-- > 0;)
        if (log()[at].what == disk_step::rename && log()[at].to == name)
            return at;
    return log().size();
}

bool disk_steps::flushed_before(const fs::path& path, std::size_t at) const
{
    while (at-- > 0) {
        const disk_step& step = log()[at];
        if (step.what == disk_step::flush && step.path == path)
            return true;
        // An earlier flush belonged to another file. With flush tmp, rename tmp to x, rename tmp
        // to y, the second rename counts as unflushed.
        if (step.what == disk_step::rename && (step.path == path || step.to == path))
            return false;
    }
    return false;
}

std::string disk_steps::replacement_of(const fs::path& target) const
{
    const std::size_t renamed = rename_to(target);
    if (renamed == log().size())
        return "not renamed";
    std::string told =
        flushed_before(log()[renamed].path, renamed) ? "flushed, renamed" : "renamed";
    const fs::path directory = log()[renamed].to.parent_path();
    for (std::size_t at = renamed + 1; at < log().size(); ++at)
        if (log()[at].what == disk_step::flush && log()[at].path == directory)
            return told + ", directory flushed";
    return told;
}

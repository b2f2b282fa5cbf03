#include "platform/file_renames.h"

#include <atomic>
#include <cerrno>
#include <deque>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos_path.h"
#include "platform/family_dir.h"
#include "platform/fault_retry.h"
#include "platform/foreign_files.h"
#include "platform/termination.h"

namespace {
// Replaced files held until the screen is drawn; a run that never waits for a key holds at most
// this many (each keeps a replaced file's blocks on the disk as well).
constexpr std::size_t most_retired = 8;

std::vector<int>& retired_files()
{
    static std::vector<int> held;
    return held;
}

// A slow part on a thread of its own. Plain pthreads: the programs keep their settings block at a
// fixed offset of the file, after headers that every imported symbol makes longer.
class helper_call {
public:
    explicit helper_call(std::function<int()> work) : work_(std::move(work))
    {
        // The thread takes none of the program's signals: they belong to the screen's thread,
        // whose handlers give the terminal back. It inherits the mask it is started with, so no
        // signal can reach it before it is blocked.
        sigset_t all, before;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &before);
        started_ = pthread_create(&thread_, nullptr, &helper_call::run, this) == 0;
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        if (!started_)
            run(this);  // no thread to be had: the work is done here, as before
    }
    ~helper_call()
    {
        if (started_)
            pthread_join(thread_, nullptr);
    }
    helper_call(const helper_call&) = delete;
    helper_call& operator=(const helper_call&) = delete;

    bool ended() const { return ended_.load(std::memory_order_acquire); }
    int result() const { return result_; }  // once ended

private:
    static void* run(void* self)
    {
        auto* call = static_cast<helper_call*>(self);
        call->result_ = call->work_();
        call->ended_.store(true, std::memory_order_release);
        wake_key_wait();  // the screen's thread may be waiting for a key with the rest to do
        return nullptr;
    }

    std::function<int()> work_;
    int result_ = 0;
    std::atomic<bool> ended_{false};
    pthread_t thread_{};
    bool started_ = false;
};

struct drawn_step {
    std::function<int()> slow;
    std::function<void(int error)> then;
    std::unique_ptr<helper_call> running;  // last: a step goes only once its slow part has ended
};

std::deque<drawn_step>& drawn_steps()
{
    static std::deque<drawn_step> waiting;
    return waiting;
}

// Whether the slow part has ended; false as soon as a key is typed instead. The key is looked
// for first: a key typed ahead leaves the step waiting whatever the thread's pace.
bool ended(const helper_call& running, const std::function<bool()>& key_typed)
{
    const timespec pause{0, 250'000};
    for (;;) {
        if (key_typed && key_typed())
            return false;
        if (running.ended())
            return true;
        nanosleep(&pause, nullptr);
    }
}

// Holds `fd`, a file just replaced, until the screen is next drawn.
void retire(int fd)
{
    std::vector<int>& held = retired_files();
    if (held.size() >= most_retired) {
        ::close(held.front());
        held.erase(held.begin());
    }
    held.push_back(fd);
}

bool sync_dir_of_host(const std::string& path)
{
    std::string dir = path.substr(0, path.find_last_of('/') + 1);
    // The family's own directory is held open already, readable where the user may list it.
    const int held = family_dir_fd(dir.size() > 1 ? dir.substr(0, dir.size() - 1) : dir);
    if (held >= 0 && fsync(held) == 0)
        return true;
    int dir_fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd < 0)
        return false;
    // No fault window: a directory whose flush fails has its names written all the same, only
    // later; the caller decides whether that matters.
    int result;
    do
        result = ::fsync(dir_fd);
    while (result != 0 && errno == EINTR);
    bool flushed = result == 0;
    ::close(dir_fd);
    return flushed;
}

// Renames `from_path` over `to_path`, holding the file it replaces (see dos_screen_drawn).
bool rename_holding_old(const std::string& from_path, const std::string& to_path)
{
    // Read-only, never through a link or blocking on a pipe: only a plain file is held.
    const host_at from = locate_host(from_path), to = locate_host(to_path);
    int old_fd = ::openat(to.dir, to.c_name(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat old_info {};
    if (old_fd >= 0 && (fstat(old_fd, &old_info) != 0 || !S_ISREG(old_info.st_mode))) {
        ::close(old_fd);
        old_fd = -1;
    }
    auto rename = [&] { return ::renameat(from.dir, from.c_name(), to.dir, to.c_name()); };
    bool renamed = rename() == 0;
    const int error = errno;
    struct stat kept {};
    if (!renamed && fstatat(to.dir, to.c_name(), &kept, AT_SYMLINK_NOFOLLOW) == 0 &&
        kept_by_owner(kept, error))
        report_foreign_file_once(kept);  // theirs: said once, not at every try
    else if (!renamed)
        renamed = with_fault_retry(file_use::creating, rename) == 0;
    if (old_fd >= 0) {
        if (renamed)
            retire(old_fd);
        else
            ::close(old_fd);
    }
    errno = renamed ? 0 : error;
    return renamed;
}
}  // namespace

bool dos_drawn_work_left() { return !drawn_steps().empty(); }

void dos_when_drawn(std::function<int()> slow, std::function<void(int error)> then)
{
    drawn_steps().push_back({std::move(slow), std::move(then), {}});
}

bool dos_screen_drawn(const std::function<bool()>& key_typed)
{
    static bool running = false;
    if (running)
        return false;  // a step's fault window, waiting for its answer
    running = true;
    struct not_running {
        ~not_running() { running = false; }
    } on_leaving;  // an Abort answered in a step's window ends the program from inside it
    std::deque<drawn_step>& steps = drawn_steps();
    bool stepped = false;
    for (;;) {
        if (steps.empty()) {
            if (retired_files().empty())
                return stepped;
            // Closing a large replaced file frees its pages: seconds' worth at worst, off the
            // screen's thread too.
            std::vector<int> held;
            held.swap(retired_files());
            dos_when_drawn([held] {
                for (int fd : held)
                    ::close(fd);
                return 0;
            });
        }
        drawn_step& step = steps.front();
        // Nothing is begun while a key waits, so what a key typed ahead finds done does not
        // depend on the helper's pace.
        if (!step.running && !(key_typed && key_typed()))
            step.running = std::make_unique<helper_call>(std::move(step.slow));
        if (!step.running || !ended(*step.running, key_typed))
            return stepped;
        const int error = step.running->result();
        std::function<void(int)> then = std::move(step.then);
        steps.pop_front();
        if (then) {
            stepped = true;
            then(error);
        }
    }
}

int dos_flush_unasked(int fd)
{
    int result;
    do
        result = ::fsync(fd);
    while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}

bool dos_rename(const std::string& from, const std::string& to)
{
    return rename_holding_old(host_path(from), host_path(to));
}

bool dos_replace(const std::string& from, const std::string& to)
{
    std::string from_path = host_path(from);
    std::string to_path = host_path(to);
    if (!rename_holding_old(from_path, to_path))
        return false;
    // The rename itself lives in the directory: flush it so the new name survives a power cut.
    sync_dir_of_host(to_path);
    return true;
}

bool dos_replace_when_drawn(const std::string& from, const std::string& to)
{
    std::string to_path = host_path(to);
    if (!rename_holding_old(host_path(from), to_path))
        return false;
    dos_when_drawn([to_path] { return sync_dir_of_host(to_path) ? 0 : errno; });
    return true;
}

bool dos_sync_dir_of(const std::string& dos_path) { return sync_dir_of_host(host_path(dos_path)); }

bool dos_link(const std::string& from, const std::string& to)
{
    std::string from_path = host_path(from);
    std::string to_path = host_path(to);
    return with_fault_retry(file_use::creating,
                            [&] { return ::link(from_path.c_str(), to_path.c_str()); }) == 0;
}

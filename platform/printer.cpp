#include "platform/printer.h"

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/fault.h"
#include "platform/pdf_pages.h"
#include "platform/write_target.h"

extern char** environ;

namespace {
int printer_wait_ms = 30000;

// lp with the page geometry that makes the settings' 66 lines fill a Letter page, and lines
// that run past the paper's edge cut off as a line printer does, never wrapped onto a line the
// page model does not count (the padded fields of a label run past a 3.5-inch label).
const char* const lp_arguments[] = {
    "lp",     "-s",          "-o",         "lpi=6",      "-o",
    "cpi=10", "-o",          "page-top=0", "-o",         "page-bottom=0",
    "-o",     "page-left=0", "-o",         "wrap=false", nullptr};

std::string home_file(const char* name)
{
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr && home[0] != '\0' ? home : "/tmp") + "/" + name;
}

bool lp_on_path()
{
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    for (std::size_t from = 0; from <= dirs.size();) {
        std::size_t to = dirs.find(':', from);
        if (to == std::string::npos)
            to = dirs.size();
        std::string dir = dirs.substr(from, to - from);
        std::string candidate = (dir.empty() ? "." : dir) + "/lp";
        if (access(candidate.c_str(), X_OK) == 0)
            return true;
        from = to + 1;
    }
    return false;
}

void pause_ms(int ms)
{
    timespec pause{0, ms * 1000000L};
    nanosleep(&pause, nullptr);
}

// Waits up to `wait_ms` for the command to end; true with its status when it did.
bool wait_child(pid_t pid, int wait_ms, int& status)
{
    for (int waited = 0;; waited += 5) {
        pid_t got = waitpid(pid, &status, WNOHANG);
        if (got == pid || (got < 0 && errno != EINTR))
            return true;
        if (waited >= wait_ms)
            return false;
        pause_ms(5);
    }
}

// Ends the command and everything it started (it leads its own process group), and reaps it.
void end_child(pid_t pid)
{
    int status = 0;
    kill(-pid, SIGTERM);
    if (!wait_child(pid, 1000, status)) {
        kill(-pid, SIGKILL);
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

// The command's standard input is the pipe's reading end, its output the log; it starts with
// the signal dispositions and mask of a fresh process, in a process group of its own.
int spawn(const printer_target& target, int input, pid_t& pid)
{
    int log = ::open(home_file("prn.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (log < 0)
        log = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input, 0);
    posix_spawn_file_actions_adddup2(&actions, log, 1);
    posix_spawn_file_actions_adddup2(&actions, log, 2);
    // Nothing else of the program's (the family lock, the terminal) reaches the command.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(
        &attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
    int error;
    if (target.how == printer_target::kind::lp) {
        error = posix_spawnp(&pid, "lp", &actions, &attributes,
                             const_cast<char* const*>(lp_arguments), environ);
    } else {
        const char* argv[] = {"sh", "-c", target.where.c_str(), nullptr};
        error = posix_spawn(&pid, "/bin/sh", &actions, &attributes, const_cast<char* const*>(argv),
                            environ);
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(log);
    return error;
}

bool names_pdf(std::string_view path)
{
    if (path.size() <= 4)
        return false;
    std::string ending(path.substr(path.size() - 4));
    for (char& ch : ending)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return ending == ".pdf";
}

// A new file beside `named` for one job: its name with -1, -2, ... before the ending, the first
// that nobody has taken. It is made afresh, so no file that is there is ever written over.
write_target open_numbered_pdf(const std::string& named, std::string& path)
{
    const std::string stem = named.substr(0, named.size() - 4), ending = named.substr(stem.size());
    write_target file{write_target_kind::file, -1, EEXIST};
    for (int n = 1; n <= 99999 && file.error == EEXIST; ++n) {
        path = stem + "-" + std::to_string(n) + ending;
        file = open_write_target(path, write_use::create_new, false);
    }
    return file;
}
}  // namespace

printer_target current_printer_target()
{
    const char* setting = std::getenv("QUILLMAR_PRN");
    if (setting != nullptr && setting[0] == '|')
        return {printer_target::kind::command, setting + 1};
    if (setting != nullptr && names_pdf(setting))
        return {printer_target::kind::pdf, setting};
    if (setting != nullptr && setting[0] != '\0')
        return {printer_target::kind::file, setting};
    if (lp_on_path())
        return {printer_target::kind::lp, "lp"};
    return {printer_target::kind::file, home_file("prn.txt")};
}

// The stream's own CR of each line feed comes right before it; a CR that follows a line feed
// is the text's, unless a line feed follows it too, so it is held for one byte.
std::string lp_text::convert(std::string_view cp437)
{
    std::string out;
    out.reserve(cp437.size());
    for (char byte : cp437) {
        auto ch = static_cast<unsigned char>(byte);
        if (held_carriage_return_ && ch == '\n')
            out += '\r';
        held_carriage_return_ = false;
        if (after_line_feed_ && ch == '\r') {
            held_carriage_return_ = true;
            after_line_feed_ = false;
            continue;
        }
        after_line_feed_ = ch == '\n';
        if (ch < 0x7F)
            out += byte;
        else
            append_utf8(out, cp437_to_unicode(ch));
    }
    return out;
}

void set_printer_wait(int milliseconds) { printer_wait_ms = milliseconds; }

printer_stream::printer_stream() = default;
printer_stream::~printer_stream() { reset(); }

void printer_stream::open(const printer_paper& paper)
{
    reset();
    paper_ = paper;
    // A command that stops reading must give a failed write, not end the program.
    signal(SIGPIPE, SIG_IGN);
    target_ = current_printer_target();
    open_ = true;
    pending_.assign(1, '\r');
}

void printer_stream::write(std::string_view text)
{
    if (!open_)
        return;
    for (char ch : text) {
        if (ch != '\n') {
            pending_ += ch;
            continue;
        }
        pending_ += "\r\n";
        if (++pending_lines_ < lines_a_write())
            continue;
        hand(pending_);
        pending_.clear();
        pending_lines_ = 0;
    }
}

// Continuous paper (a file, a device) that has taken the job's first line takes a page's lines
// in one write. Until then, and after a fault the user gave up, each line goes on its own, so
// the fault is met at the line that found it; a job of its own gets each line as it comes, as
// its command or PDF pages take them.
int printer_stream::lines_a_write() const
{
    return target_.how == printer_target::kind::file && fd_ >= 0 && !given_up_ ? paper_.lines
                                                                              : 1;
}

void printer_stream::put(int ch)
{
    char byte = static_cast<char>(ch);
    write({&byte, 1});
}

int printer_stream::printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    char small[512];
    va_list again;
    va_copy(again, args);
    int length = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (length < 0) {
        va_end(again);
        return length;
    }
    if (static_cast<std::size_t>(length) < sizeof small) {
        write({small, static_cast<std::size_t>(length)});
    } else {
        std::string text(static_cast<std::size_t>(length) + 1, '\0');
        std::vsnprintf(text.data(), text.size(), format, again);
        text.pop_back();
        write(text);
    }
    va_end(again);
    return length;
}

// One line to the target, asking the fault handler for as long as it fails and the answer is
// retry. After a fault the user gave up, the next lines of the job ask at once instead of
// waiting out a stalled target again; a line that goes through ends that state, so a printer
// put right gets the rest of the job, its last line and eject included.
void printer_stream::hand(std::string_view line)
{
    std::string converted;
    if (target_.how == printer_target::kind::lp) {
        converted = converter_.convert(line);
        line = converted;
    }
    std::size_t done = 0;
    int wait_ms = given_up_ ? 0 : printer_wait_ms;
    // A command that has gone is started again only when the user asks for it.
    bool may_start = !(to_command() && given_up_);
    for (;;) {
        int error = fd_ < 0 && !may_start ? EPIPE : send(line, done, wait_ms);
        if (error == 0) {
            if (to_command())
                sent_.append(line);
            given_up_ = false;
            return;
        }
        if (error == EPIPE) {
            // The command has gone: a retry gives a new one the job from its start.
            drop_job();
            done = 0;
        }
        if (report_fault(fault_device::printer, error) != fault_answer::retry) {
            if (error == ETIMEDOUT)
                drop_job();  // giving up a stalled printer ends its job at once
            given_up_ = true;
            return;
        }
        wait_ms = printer_wait_ms;
        may_start = true;
    }
}

// Writes bytes[done..] to the job, starting it first when it is not running; 0 or an errno.
int printer_stream::send(std::string_view bytes, std::size_t& done, int wait_ms)
{
    if (fd_ < 0) {
        if (int error = start_job())
            return error;
        std::size_t history = 0;
        if (int error = send(sent_, history, wait_ms))
            return error;
    }
    if (pdf_) {
        pdf_->add(bytes.substr(done));
        done = bytes.size();
        return 0;
    }
    return write_out(bytes, done, wait_ms);
}

// Writes bytes[done..] to the open file or command; 0 or an errno.
int printer_stream::write_out(std::string_view bytes, std::size_t& done, int wait_ms)
{
    while (done < bytes.size()) {
        ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            show_screen();  // the printer is waited for: what the report drew stays in view
            pollfd ready{fd_, POLLOUT, 0};
            int got = poll(&ready, 1, wait_ms);
            if (got < 0 && errno != EINTR)
                return errno;
            if (got == 0)
                return ETIMEDOUT;
            continue;
        }
        return n < 0 ? errno : EIO;
    }
    return 0;
}

int printer_stream::start_job()
{
    // Whatever the report has drawn ("Printing ...") is on the terminal before its job starts:
    // a target may be slow to open or to take the job, and no key is read meanwhile.
    show_screen();
    if (target_.how == printer_target::kind::pdf)
        return start_pdf();
    if (!to_command()) {
        // A file is appended to, a device or a pipe written into as it is: never a file
        // renamed over it. A pipe with no reader is a fault now, not a screen that hangs.
        write_target file = open_write_target(target_.where, write_use::append, false);
        fd_ = file.fd;
        if (fd_ >= 0)
            fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
        return file.error;
    }
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return errno;
    int error = spawn(target_, ends[0], pid_);
    ::close(ends[0]);
    if (error != 0) {
        pid_ = -1;
        ::close(ends[1]);
        return error;
    }
    fd_ = ends[1];
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
    return 0;
}

int printer_stream::start_pdf()
{
    write_target file = open_numbered_pdf(target_.where, pdf_path_);
    fd_ = file.fd;
    if (fd_ >= 0)
        pdf_ = std::make_unique<pdf_pages>(paper_);
    return file.error;
}

// The job's pages go into its file at its end; a job that printed nothing leaves no file. A
// write that fails asks, and retry writes the rest.
void printer_stream::finish_pdf()
{
    std::string file = pdf_->finish();
    pdf_.reset();
    if (file.empty()) {
        ::unlink(pdf_path_.c_str());
        return;
    }
    std::size_t done = 0;
    for (;;) {
        int error = write_out(file, done, printer_wait_ms);
        if (error == 0 || report_fault(fault_device::printer, error) != fault_answer::retry)
            return;
    }
}

void printer_stream::drop_job()
{
    if (pdf_) {  // a PDF job given up leaves no empty file behind
        pdf_.reset();
        ::unlink(pdf_path_.c_str());
    }
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (pid_ > 0)
        end_child(pid_);
    pid_ = -1;
}

// Ends the running job: a file is closed; a command gets the end of its input and is waited
// for. A command that does not end within the wait, or ends badly, is a fault: retry waits
// again, or sends the whole job to a new command; ignore ends it and drops the job.
void printer_stream::finish_job()
{
    if (pdf_)
        finish_pdf();
    while (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
        if (pid_ <= 0)
            return;
        int status = 0;
        bool ended = false;
        show_screen();
        for (;;) {
            ended = wait_child(pid_, given_up_ ? 0 : printer_wait_ms, status);
            if (ended || given_up_ ||
                report_fault(fault_device::printer, ETIMEDOUT) != fault_answer::retry)
                break;
        }
        if (!ended) {
            given_up_ = true;
            drop_job();
            return;
        }
        pid_ = -1;
        if ((WIFEXITED(status) && WEXITSTATUS(status) == 0) || given_up_)
            return;
        if (report_fault(fault_device::printer, EIO) != fault_answer::retry)
            return;
        std::size_t done = 0;
        int error = send("", done, printer_wait_ms);  // a new command gets the whole job
        while (error != 0) {
            drop_job();
            if (report_fault(fault_device::printer, error) != fault_answer::retry)
                return;
            error = send("", done, printer_wait_ms);
        }
    }
}

void printer_stream::close()
{
    if (!open_)
        return;
    if (!given_up_ && pending_.size() > 0)
        hand(pending_);
    finish_job();
    reset();
}

void printer_stream::reset()
{
    drop_job();
    open_ = false;
    given_up_ = false;
    pending_.clear();
    pending_lines_ = 0;
    sent_.clear();
    converter_ = lp_text{};
    pdf_.reset();
}

// The printer device on its own: the bytes each kind of target receives, and every fault it
// meets going to the fault handler at the right moment, with no process left behind.
#include "platform/printer.h"

#include <cerrno>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/fault.h"

namespace {
namespace fs = std::filesystem;

// What the fault handler was asked, and what it answers: retry or ignore, in turn, after
// running the step the test gives with the answer (the user putting the printer right).
struct fault_log {
    // Counts calls with the top bit of ax set; the tests compare it with the exact number of
    // questions a job should raise.
    int printer_faults = 0;
    int disk_faults = 0;
    struct answer {
        int result;
        std::function<void()> before;
    };
    // Taken from the front, one for each printer fault; a disk fault uses none up.
    std::deque<answer> answers;  // when they run out: ignore
};
// The handler is a plain function without a context argument, so it finds the running test's log
// through this pointer.
fault_log* faults = nullptr;

int test_handler(int /*errval*/, int ax, int /*bp*/, int /*si*/)
{
    // A clear bit 15 means a disk fault, which is counted apart and answered with 0, so it cannot
    // pass for a printer fault.
    if ((ax & 0x8000) == 0) {
        ++faults->disk_faults;
        return 0;
    }
    ++faults->printer_faults;
    if (faults->answers.empty())
        return 0;
    // Copied before the pop, which destroys the queued element; popping before the step runs also
    // lets a fault raised inside the step get the next answer.
    fault_log::answer next = faults->answers.front();
    faults->answers.pop_front();
    if (next.before)
        next.before();
    return next.result;
}

constexpr int retry = 1, ignore = 0;

class printer_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/quillmar-printer-XXXXXX";
        dir_ = mkdtemp(pattern);
        // getenv gives null for an unset variable, and a std::string must not be built from null.
        saved_home_ = std::getenv("HOME") ? std::getenv("HOME") : "";
        saved_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        // The log and the fallback print file are looked for under HOME, so the tests find them in
        // their own directory and leave the user's alone.
        setenv("HOME", dir_.c_str(), 1);
        faults = &log;
        install_fault_handler(test_handler);
        // Set anew for each test, because the tests with stalled commands lower it to 200 and the
        // value lives outside the fixture.
        set_printer_wait(30000);
    }
    void TearDown() override
    {
        // The stream goes first, while the handler and its log are still in place: a fault raised
        // here would otherwise meet a null log pointer.
        stream.reset();
        install_fault_handler(nullptr);
        faults = nullptr;
        unsetenv("QUILLMAR_PRN");
        setenv("HOME", saved_home_.c_str(), 1);
        setenv("PATH", saved_path_.c_str(), 1);
        // With an error code remove_all does not throw, so a failed cleanup cannot skip the check
        // for leftover processes below.
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
        EXPECT_TRUE(no_child_left()) << "a printer command was left behind";
    }

    static bool no_child_left()
    {
        int status;
        // With WNOHANG, waitpid gives 0 for a child still running and a process id for one that
        // ended but was not collected. Just -1 with ECHILD proves that neither kind is left.
        return waitpid(-1, &status, WNOHANG) == -1 && errno == ECHILD;
    }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    std::string read(const std::string& name) const
    {
        // A file that does not exist reads as an empty string, so a job that never arrived shows
        // up as a failed comparison.
        std::ifstream in(dir_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void write(const std::string& name, const std::string& bytes, bool executable = false) const
    {
        // The temporary stream is closed at the end of this statement, so the bytes are in the
        // file before it is made executable or used.
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
        if (executable)
            fs::permissions(dir_ / name, fs::perms::owner_all);
    }
    void target(const std::string& setting) const { setenv("QUILLMAR_PRN", setting.c_str(), 1); }

    // One job: open, the texts, close.
    void job(const std::vector<std::string>& texts)
    {
        // One stream object serves all jobs of a test, so anything a job leaves behind in it would
        // show in the next.
        stream.open();
        for (const std::string& text : texts)
            stream.write(text);
        stream.close();
    }

    fs::path dir_;
    std::string saved_home_, saved_path_;
    fault_log log;
    printer_stream stream;
};

TEST_F(printer_test, a_file_target_gets_the_bytes_of_a_dos_text_stream)
{
    struct row {
        std::vector<std::string> written;
        std::string bytes;
    };
    // Each line feed gains a carriage return before it, and one already after it stays: "\n\r"
    // becomes "\r\n\r".
    const row rows[] = {
        {{}, "\r"},  // the carriage return of the open
        {{"abc"}, "\rabc"},
        {{"a\nb\n"}, "\ra\r\nb\r\n"},
        {{"\n\rLine", "\n\r"}, "\r\r\n\rLine\r\n\r"},  // a body line, its own CR kept
        {{"\f\xC4\x82\x7F"}, "\r\f\xC4\x82\x7F"},      // form feed, rule, accents as they are
        {{"x", "\n", "\n"}, "\rx\r\n\r\n"},
    };
    for (const row& r : rows) {
        // File targets are appended to, so the bytes of the previous row have to go first.
        fs::remove(path("prn.txt"));
        target(path("prn.txt"));
        job(r.written);
        EXPECT_EQ(read("prn.txt"), r.bytes) << ::testing::PrintToString(r.written);
    }
    EXPECT_EQ(log.printer_faults, 0);
}

TEST_F(printer_test, a_file_target_is_appended_to_one_job_after_the_other)
{
    write("prn.txt", "before");
    target(path("prn.txt"));
    job({"one\n"});
    job({"two\f"});
    // The second job brings the carriage return of its own open, hence the "\r" before "two".
    EXPECT_EQ(read("prn.txt"), "before\rone\r\n\rtwo\f");
}

TEST_F(printer_test, a_target_that_cannot_be_opened_faults_at_the_first_line_feed_and_retry_goes_on)
{
    // The directory is missing, so the file cannot be created until an answer's step makes the
    // directory.
    target(path("offline/prn.txt"));
    stream.open();
    stream.write("first");
    EXPECT_EQ(log.printer_faults, 0) << "nothing reaches the printer before a line feed";
    // Queued before the write, since the step runs inside the handler while that write is under
    // way. The retried line then goes through and "second" raises no further fault, so the count
    // stays at 1.
    log.answers.push_back({retry, [&] { fs::create_directory(path("offline")); }});
    stream.write("\nsecond\n");
    EXPECT_EQ(log.printer_faults, 1);
    stream.close();
    EXPECT_EQ(read("offline/prn.txt"), "\rfirst\r\nsecond\r\n") << "nothing lost, nothing twice";
    EXPECT_EQ(log.disk_faults, 0);
}

// A file target that is a device or a pipe is written into as it is, never replaced by a file.
// A pipe nobody reads is a printer fault, not a screen that hangs; retry goes on once the reader
// has come. A directory is a fault as well, and stays a directory.
TEST_F(printer_test, a_file_target_that_is_a_device_or_a_pipe_takes_the_bytes_and_stays_what_it_is)
{
    ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
    int reader = -1;
    target(path("pipe"));
    log.answers.push_back(
        {retry, [&] { reader = ::open(path("pipe").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); }});
    job({"one\n"});
    EXPECT_EQ(log.printer_faults, 1) << "no reader: a fault at the first line feed";
    ASSERT_GE(reader, 0);
    job({"two\n"});
    EXPECT_EQ(log.printer_faults, 1);
    char got[64] = {};
    EXPECT_EQ(std::string(got, static_cast<std::size_t>(::read(reader, got, sizeof got))),
              "\rone\r\n\rtwo\r\n");
    ::close(reader);
    struct stat info {};
    EXPECT_TRUE(lstat(path("pipe").c_str(), &info) == 0 && S_ISFIFO(info.st_mode));

    fs::create_directory(path("folder"));
    target(path("folder"));
    job({"lost\n"});
    EXPECT_EQ(log.printer_faults, 2) << "a directory takes no bytes";
    EXPECT_TRUE(fs::is_directory(path("folder")) && fs::is_empty(path("folder")));

    if (mknod(path("nul").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        GTEST_SKIP() << "no device node can be made here (mknod needs root)";
    target(path("nul"));
    job({"gone\n"});
    EXPECT_EQ(log.printer_faults, 2);
    EXPECT_TRUE(lstat(path("nul").c_str(), &info) == 0 && S_ISCHR(info.st_mode));
    EXPECT_EQ(info.st_rdev, makedev(1, 3));
}

TEST_F(printer_test, ignore_drops_the_failed_line_and_each_further_line_asks_again)
{
    target(path("offline/prn.txt"));
    stream.open();
    // No answers are queued, so both lines are ignored. The carriage return of the open is lost
    // with "one", which is why the file later begins with "three".
    stream.write("one\ntwo\n");
    EXPECT_EQ(log.printer_faults, 2);
    log.answers.push_back({retry, [&] { fs::create_directory(path("offline")); }});
    stream.write("three\n");
    // Without a line feed this text waits in the stream until close sends it.
    stream.write("tail");
    stream.close();
    EXPECT_EQ(log.printer_faults, 3);
    EXPECT_EQ(read("offline/prn.txt"), "three\r\ntail")
        << "once a line goes through again, the job reaches the printer to its end";
}

TEST_F(printer_test, the_tail_of_a_job_whose_last_line_was_given_up_is_dropped_without_asking)
{
    target(path("offline/prn.txt"));
    stream.open();
    // The line feed after "one" raises the single fault; "tail\f" is still waiting when close
    // drops it.
    stream.write("one\ntail\f");
    stream.close();
    EXPECT_EQ(log.printer_faults, 1) << "the end of a job the user gave up asks nothing more";
    EXPECT_FALSE(fs::exists(path("offline")));
}

TEST_F(printer_test, a_command_gets_the_same_bytes_and_its_output_goes_to_the_log)
{
    // The job goes into job.out through cat, so the log holds just what the two echo commands
    // print, standard error included.
    target("|cat > '" + path("job.out") + "'; echo done; echo oops >&2");
    job({"\n\rTitle\n\r", "\xC4\xC4", "\f"});
    EXPECT_EQ(read("job.out"), "\r\r\n\rTitle\r\n\r\xC4\xC4\f");
    EXPECT_EQ(read("prn.log"), "done\noops\n");
    EXPECT_EQ(log.printer_faults, 0);
}

TEST_F(printer_test, a_command_starts_with_default_signals_and_no_blocked_ones)
{
    // The program ignores SIGPIPE; a command must not inherit that. (The C library keeps two
    // real-time signals of its own out of every signal set, so only 1 to 31 are looked at.)
    target("|cat > /dev/null; grep -E '^Sig(Blk|Ign)' /proc/self/status > '" + path("signals") +
           "'");
    job({"x\n"});
    // The status lines come from grep's own process, which inherits its signal state from the
    // shell that the printer code started.
    std::istringstream lines(read("signals"));
    std::string name, mask;
    for (const char* expected : {"SigBlk:", "SigIgn:"}) {
        ASSERT_TRUE(lines >> name >> mask);
        EXPECT_EQ(name, expected);
        // Bit n-1 of the mask stands for signal n, so 0x7FFFFFFF covers 1 to 31. An inherited
        // ignored SIGPIPE, signal 13, would show as 0x1000.
        EXPECT_EQ(std::stoull(mask, nullptr, 16) & 0x7FFFFFFFu, 0u) << name << " " << mask;
    }
}

TEST_F(printer_test, a_command_gets_none_of_the_programs_open_descriptors)
{
    int stray = ::open("/dev/null", O_RDONLY);  // a descriptor the program holds, not close-on-exec
    // A number below 3 would be a standard stream, which the command gets replaced anyway, and the
    // test would prove nothing.
    ASSERT_GE(stray, 3);
    // $$ is the shell's process id, so the listing shows the shell's descriptors and not those of
    // ls. The redirection to /dev/null belongs to cat alone and does not appear there.
    target("|cat > /dev/null; ls -l /proc/$$/fd > '" + path("fds") + "'");
    job({"x\n"});
    ::close(stray);
    const std::string fds = read("fds");
    // Shows that the listing worked; an empty one would pass the next check for the wrong reason.
    EXPECT_NE(fds.find(" 0 -> pipe:"), std::string::npos) << fds;
    EXPECT_EQ(fds.find("/dev/null"), std::string::npos)
        << "the shell got the program's descriptor:\n"
        << fds;
}

TEST_F(printer_test, a_command_that_fails_at_its_end_is_a_fault_and_retry_sends_the_job_again)
{
    // The first command takes everything and fails; the second one succeeds.
    target("|if [ -e '" + path("second") + "' ]; then cat > '" + path("job.out") +
           "'; else touch '" + path("second") + "'; cat > /dev/null; exit 1; fi");
    // No step is needed: the first run creates the file "second", which sends the next run down
    // the branch that succeeds.
    log.answers.push_back({retry, nullptr});
    // The failure shows at close, after all bytes were taken, so the retry has to send everything
    // from the opening carriage return to the form feed.
    job({"one\n", "two\n", "\f"});
    EXPECT_EQ(log.printer_faults, 1);
    EXPECT_EQ(read("job.out"), "\rone\r\ntwo\r\n\f");
}

TEST_F(printer_test, a_command_that_fails_at_its_end_and_is_ignored_is_dropped)
{
    target("|cat > /dev/null; exit 3");
    job({"one\n"});
    EXPECT_EQ(log.printer_faults, 1);
}

TEST_F(printer_test, a_command_that_exits_at_once_is_a_fault_never_a_crash_or_a_hang)
{
    for (const char* command : {"|exit 1", "|false", "|no-such-printer-command"}) {
        // Assigning keeps the address of the log, so the handler's pointer stays good while the
        // counts start again at zero.
        log = fault_log{};
        target(command);
        std::string page;
        for (int k = 0; k < 2000; ++k)  // more than a pipe holds
            page += "a line of a long report\n";
        job({page});
        // How many writes fail depends on how soon the command exits, so the exact count is left
        // open.
        EXPECT_GE(log.printer_faults, 1) << command;
        EXPECT_TRUE(no_child_left()) << command;
    }
}

TEST_F(printer_test, a_command_that_stops_reading_is_a_fault_after_the_wait_and_is_ended)
{
    set_printer_wait(200);
    // With exec, sleep takes over the shell's process, so ending the command ends sleep itself and
    // leaves no grandchild.
    target("|exec sleep 60");
    std::string page;
    // 5000 lines of 21 bytes, carriage returns included, make about 105,000 bytes, more than the
    // 65,536 a Linux pipe holds by default, so the writing must stall.
    for (int k = 0; k < 5000; ++k)
        page += "a line nobody reads\n";
    log.answers.push_back({retry, nullptr});  // wait once more, then give up
    job({page});
    EXPECT_GE(log.printer_faults, 2);
    EXPECT_TRUE(no_child_left());
}

TEST_F(printer_test, a_command_that_never_ends_is_a_fault_at_the_end_of_the_job)
{
    set_printer_wait(200);
    // cat reads the job to its end, so the writing succeeds and the fault comes from waiting for
    // the command to exit.
    target("|cat > /dev/null; exec sleep 60");
    job({"one\n"});
    EXPECT_EQ(log.printer_faults, 1);
    EXPECT_TRUE(no_child_left());
}

TEST_F(printer_test, the_target_follows_the_setting_at_each_job)
{
    write("lp", "#!/bin/sh\n", true);
    struct row {
        const char* setting;  // nullptr: not set
        bool lp_on_path;
        printer_target::kind how;
        std::string where;
    };
    const row rows[] = {
        {"/dev/usb/lp0", true, printer_target::kind::file, "/dev/usb/lp0"},
        {"|lp -d raw", true, printer_target::kind::command, "lp -d raw"},
        {nullptr, true, printer_target::kind::lp, "lp"},
        {"", true, printer_target::kind::lp, "lp"},
        {nullptr, false, printer_target::kind::file, path("prn.txt")},
    };
    for (const row& r : rows) {
        if (r.setting != nullptr)
            target(r.setting);
        else
            unsetenv("QUILLMAR_PRN");
        // PATH is this one directory or none that exists, so an lp installed on the machine cannot
        // change the result.
        setenv("PATH", r.lp_on_path ? dir_.c_str() : "/nonexistent", 1);
        printer_target got = current_printer_target();
        EXPECT_EQ(got.how, r.how) << (r.setting ? r.setting : "(not set)");
        EXPECT_EQ(got.where, r.where) << (r.setting ? r.setting : "(not set)");
    }
}

TEST_F(printer_test, the_default_route_gives_lp_utf8_without_the_cr_after_each_line_feed)
{
    // A stand-in lp that keeps its arguments and its input.
    write("lp",
          "#!/bin/sh\necho \"$@\" > '" + path("lp.args") + "'\ncat > '" + path("lp.in") + "'\n",
          true);
    setenv("PATH", (dir_.string() + ":/usr/bin:/bin").c_str(), 1);
    unsetenv("QUILLMAR_PRN");
    job({"\n\r  Caf\x82 M\x81ller\n\r  ", "\xC4\xC4\xC4", "\n\n\r", "\f"});
    EXPECT_EQ(
        read("lp.args"),
        "-s -o lpi=6 -o cpi=10 -o page-top=0 -o page-bottom=0 -o page-left=0 -o wrap=false\n");
    // The first "\r" is the open's, then "\n\r" becomes "\r\n": the added carriage return stays
    // and the one after the line feed goes.
    EXPECT_EQ(read("lp.in"), "\r\r\n  Café Müller\r\n  ───\r\n\r\n\f");
}

TEST(lp_text, code_page_437_becomes_utf8_and_the_cr_after_a_line_feed_goes)
{
    struct row {
        std::vector<std::string> pieces;  // converted one after the other
        std::string text;
    };
    const row rows[] = {
        {{"\r\n\r"}, "\r\n"},
        {{"a\r\n", "\rb"}, "a\r\nb"},              // the pair split between two lines
        {{"\r\r\n\r\r"}, "\r\r\n\r"},              // only the one CR right after the line feed
        {{"\r\n", "\r\n", "\r\f"}, "\r\n\r\n\f"},  // blank lines keep their own CRs
        {{"\xC4\xB3\xDB"}, "─│█"},
        {{"\x82\x81\x84\x94\xE1"}, "éüäöß"},
        {{"\f\t\x1B"}, "\f\t\x1B"},  // control bytes stay themselves
        {{"plain ASCII ~"}, "plain ASCII ~"},
        {{"~\x7F\x80"}, "~⌂Ç"},  // 0x7F is code page 437's house, not the DEL control
    };
    for (const row& r : rows) {
        lp_text converter;
        std::string text;
        for (const std::string& piece : r.pieces)
            text += converter.convert(piece);
        EXPECT_EQ(text, r.text) << ::testing::PrintToString(r.pieces);
    }
}
}  // namespace

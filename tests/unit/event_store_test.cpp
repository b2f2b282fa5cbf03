// The event file store: date order with ties in insertion order, re-dating, deletion with its
// confirmation, the due count, and families whose positions pass 64 KiB.
#include "quillmar/store/event_store.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/record_file.h"
#include "platform/clock.h"
#include "platform/fault.h"
#include "pop/pop.h"
#include "pop/status.h"
#include "quillmar/state.h"
#include "tests/screen/event_fixture.h"
#include "tests/unit/ignored_faults.h"
#include "tests/unit/leftover_scratch.h"
#include "tests/unit/ordinary_user.h"

namespace {
using lines = std::vector<std::string>;

// Adds to the event family fixture the cleanup of the replacement hook and a check of the scratch
// file. Record numbers throughout count from 1, as event_current does.
class event_store_test : public event_family {
protected:
    void TearDown() override
    {
        // The hook is a global function pointer, so one left set would also run during the
        // replacements of later tests.
        record_file_before_replace = nullptr;
        event_family::TearDown();
    }

    // The scratch file is either not made yet or left empty.
    void expect_scratch_empty() const
    {
        auto scratch = drive.path(scratch_path);
        // file_size throws for a file that does not exist, so absence has to be settled first.
        if (std::filesystem::exists(scratch)) {
            EXPECT_EQ(std::filesystem::file_size(scratch), 0u);
        }
    }
};

// --- inserting -------------------------------------------------------------------------------

TEST_F(event_store_test, a_new_event_goes_after_every_event_of_its_date_or_earlier)
{
    struct row {
        lines before;
        const char* date;
        uint32_t at;  // its number afterwards
    };
    const lines ties = {"01/10/95 A", "01/10/95 B", "02/01/95 C"};
    // In the last row 01/01/00 means 2000, so the event goes behind 12/31/99 and before 03/15/26,
    // as number 3. Ordering by the bare two digits would put it first.
    const row rows[] = {
        {ties, "01/10/95", 3},  // after both events of its date
        {ties, "12/31/94", 1},
        {ties, "03/01/95", 4},  // later than all: appended
        {{"01/01/95 A", "03/01/95 B"}, "02/01/95", 2},
        {{"01/01/95 A", "03/01/95 B", "05/01/95 C"}, "04/01/95", 3},
        {{"01/01/95 A", "03/01/95 B", "05/01/95 C"}, "01/01/95", 2},
        // two-digit years 94 to 99 are the 1900s, the others the 2000s
        {{"12/31/99 A"}, "01/05/26", 2},
        {{"01/05/26 A"}, "12/31/99", 1},
        {{"06/30/98 A", "12/31/99 B", "03/15/26 C"}, "01/01/00", 3},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.date) + " into " + r.before.front() + " ...");
        given(r.before);
        event = make_event(r.date, "new");
        save_event();
        lines expected = r.before;
        // Numbers count from 1 and iterators from 0: number 3 goes in at offset 2, between B and C
        // of the ties.
        expected.insert(expected.begin() + (r.at - 1), std::string(r.date) + " new");
        EXPECT_EQ(stored(), expected);
        EXPECT_EQ(event_current, r.at);
        EXPECT_EQ(event_total, r.before.size() + 1);
        EXPECT_EQ(new_event_file, 0);
        expect_scratch_empty();
    }
}

// A file too short to hold one record counts as having no events, and its bytes are not kept: the
// 50 x's must be gone afterwards. This differs from a tail behind whole records, which has to
// survive an insertion.
TEST_F(event_store_test, the_first_event_makes_a_file_of_that_one_record)
{
    struct row {
        const char* what;
        bool file_exists;
        std::string old_bytes;
    };
    const row rows[] = {
        {"no event file", false, ""},
        {"an empty file", true, ""},
        {"a file of less than one record", true, std::string(50, 'x')},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // Clears what the previous row saved, so that the row without a file really starts without
        // one.
        std::filesystem::remove(drive.path(event_path));
        if (r.file_exists)
            drive.write(event_path, r.old_bytes);
        // Has to come after the file is in place: the previous row left new_event_file at 0, and
        // this call is what sets it to 1 again for the file now found.
        make_file_names();
        ASSERT_EQ(new_event_file, 1);
        event = make_event("03/04/26", "first");
        save_event();
        EXPECT_EQ(file_bytes(), bytes_of({event}));
        EXPECT_EQ(event_total, 1u);
        EXPECT_EQ(event_current, 1u);
        EXPECT_EQ(new_event_file, 0);
    }
}

// The first event file is a new file of the family: no wider than the umask lets a new file be,
// nor than the contact file when there is one.
TEST_F(event_store_test, the_first_event_file_respects_the_umask_and_the_contact_files_mode)
{
    struct row {
        mode_t umask;
        unsigned contacts;  // the contact file's mode, 0 when there is none
        unsigned expected;
    };
    // The expected mode is 0666 without the umask's bits, cut down further to the contact file's
    // bits. Umask 002 alone would allow 0664, but a contact file of 0640 leaves 0640.
    const row rows[] = {
        {077, 0, 0600},    {022, 0, 0644},    {027, 0, 0640},
        {077, 0644, 0600}, {022, 0600, 0600}, {002, 0640, 0640},
    };
    const auto contacts = drive.path("quillmar/data/contacts.dat");
    for (const row& r : rows) {
        // The numbers appear in decimal in the trace: umask 022 reads as 18 and mode 0600 as 384.
        SCOPED_TRACE("umask " + std::to_string(r.umask) + ", contacts " +
                     std::to_string(r.contacts));
        std::filesystem::remove(drive.path(event_path));
        std::filesystem::remove(contacts);
        if (r.contacts != 0) {
            drive.write("quillmar/data/contacts.dat", "");
            // Setting the mode outright is not narrowed by the umask, so the contact file has
            // exactly the row's bits.
            std::filesystem::permissions(contacts, static_cast<std::filesystem::perms>(r.contacts));
        }
        make_file_names();
        // The umask belongs to the whole process, so the row's value covers only the save and is
        // put back before anything else makes a file.
        const mode_t before = umask(r.umask);
        event = make_event("03/04/26", "first");
        save_event();
        umask(before);
        struct stat made {};
        ASSERT_EQ(stat(drive.path(event_path).c_str(), &made), 0);
        // The mask drops the file type but keeps the set-id and sticky bits, so a stray special
        // bit would fail the comparison as well.
        EXPECT_EQ(made.st_mode & 07777, r.expected);
    }
}

// An event file this user may write but not read (mode 200) cannot be counted, so it is not known
// to be empty: the first event added is refused with a FILE ERROR instead of replacing the file,
// whose events are all still there.
TEST_F(event_store_test, an_event_file_that_cannot_be_read_is_never_replaced_by_one_event)
{
    given({"01/01/95 A", "03/01/95 B"});
    // Taken while the file can still be read; the comparison at the end needs the bytes from
    // before the refusal.
    const std::string before = file_bytes();
    hand_over(drive.path(""));
    std::filesystem::permissions(drive.path(event_path), std::filesystem::perms::owner_write);
    // Root may read a file whatever its mode says, so the refusal only shows when the save runs as
    // an ordinary user.
    RUN_AS_ORDINARY_USER([&] {
        faults_asked = 0;
        install_fault_handler(ignore_fault);
        make_file_names();
        event = make_event("02/01/95", "new");
        save_event();
        EXPECT_EQ(faults_asked, 1) << "the refusal is a FILE ERROR";
        install_fault_handler(nullptr);
    });
    // Gives the owner its read permission back, so that the bytes can be compared whichever user
    // runs the test.
    std::filesystem::permissions(drive.path(event_path), std::filesystem::perms::owner_all);
    EXPECT_EQ(file_bytes(), before);
}

// The tail is no record: it is not counted in event_total, and a new event goes in at a record
// boundary before it, even when its date is the latest. Behind the tail it would start off the
// multiple of the record size by which records are found.
TEST_F(event_store_test, the_partial_tail_of_a_damaged_file_stays_at_its_end)
{
    struct row {
        const char* date;
        uint32_t at;
    };
    const row rows[] = {{"05/01/95", 3}, {"02/01/95", 2}, {"12/01/94", 1}};
    const lines before = {"01/01/95 A", "03/01/95 B"};
    for (const row& r : rows) {
        SCOPED_TRACE(r.date);
        given(before, "xy");
        event = make_event(r.date, "new");
        save_event();
        std::vector<e> expected = {make_event(before[0]), make_event(before[1])};
        expected.insert(expected.begin() + (r.at - 1), event);
        // Compared as raw bytes, so that the two bytes of the tail and their place at the very end
        // are checked too.
        EXPECT_EQ(file_bytes(), bytes_of(expected) + "xy");
        EXPECT_EQ(event_current, r.at);
        EXPECT_EQ(event_total, 3u);
    }
}

// --- re-dating -------------------------------------------------------------------------------

TEST_F(event_store_test, a_re_dated_event_moves_to_its_new_date_position)
{
    struct row {
        lines before;
        uint32_t from;
        const char* date;
        // The number the event has after the move, counted with its old place already closed up.
        uint32_t to;
    };
    const lines four = {"01/01/95 A", "03/01/95 B", "05/01/95 C", "07/01/95 D"};
    const lines centuries = {"01/01/95 A", "03/01/95 B", "12/31/99 C", "01/05/26 D"};
    const row rows[] = {
        {four, 2, "06/01/95", 3},
        {four, 2, "02/01/95", 2},  // still between its neighbours
        {four, 4, "06/01/95", 4},  // the last, still later than the one before
        {four, 1, "12/01/94", 1},  // the first, earlier still
        {four, 1, "12/31/99", 4},
        {four, 4, "02/01/95", 2},
        {four, 4, "03/01/95", 3},  // towards the start: after the event of the same date
        {four, 1, "05/01/95", 3},  // towards the end: after the event of the same date
        {four, 3, "01/01/95", 2},
        // The same date as the next event is no reason to move: only a later one is.
        {four, 2, "05/01/95", 2},
        {centuries, 2, "06/01/26", 4},
        {centuries, 4, "06/01/99", 3},
        {centuries, 1, "02/01/00", 3},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.before[r.from - 1] + " -> " + r.date);
        given(r.before);
        // A move takes two inputs: event_current names the record to take out, and event holds the
        // changed contents to put back.
        event_current = r.from;
        event = make_event(r.date, "moved");
        move_event();
        lines expected = r.before;
        // Taking out comes before putting in, because the target number counts without the old
        // record. Moving 1 of four to 05/01/95 leaves B, C, D, and number 3 is then the place
        // between C and D.
        expected.erase(expected.begin() + (r.from - 1));
        expected.insert(expected.begin() + (r.to - 1), std::string(r.date) + " moved");
        EXPECT_EQ(stored(), expected);
        // Exactly as many records as before: neither a second copy of the moved event nor a gap
        // may remain.
        EXPECT_EQ(file_bytes().size(), r.before.size() * sizeof(e));
        EXPECT_EQ(event_current, r.to);
        EXPECT_EQ(event_total, r.before.size());
        expect_scratch_empty();
    }
}

// --- deleting --------------------------------------------------------------------------------

TEST_F(event_store_test, deleting_without_confirmation_takes_out_the_current_event)
{
    struct row {
        lines before;
        uint32_t current;
        lines after;
        uint32_t current_after;
    };
    const lines three = {"01/01/95 A", "03/01/95 B", "05/01/95 C"};
    const row rows[] = {
        {three, 3, {"01/01/95 A", "03/01/95 B"}, 2},  // the last: current follows the total
        {three, 1, {"03/01/95 B", "05/01/95 C"}, 1},
        {three, 2, {"01/01/95 A", "05/01/95 C"}, 2},
        {{"01/01/95 A"}, 1, {}, 0},  // the only one
    };
    confirm = 0;
    for (const row& r : rows) {
        SCOPED_TRACE(r.before[r.current - 1]);
        given(r.before);
        event_current = r.current;
        delete_event();  // reads no key: the script is empty
        EXPECT_EQ(stored(), r.after);
        EXPECT_EQ(file_bytes().size(), r.after.size() * sizeof(e));
        EXPECT_EQ(event_total, r.after.size());
        EXPECT_EQ(event_current, r.current_after);
        // Deleting the only event brings back the state of an empty file, so new_event_file has to
        // be 1 again and the next save makes a first event.
        EXPECT_EQ(new_event_file, r.after.empty() ? 1 : 0);
        // After a deletion event need not match event_current: with the first of three deleted,
        // event_current is 1 but event holds C, the last survivor. Code that goes on with the
        // current event has to load it first.
        if (!r.after.empty()) {
            EXPECT_EQ(line_of(event), r.after.back()) << "event holds the last record";
        }
        // A deletion must leave the scratch file present and empty, a stricter demand than that of
        // expect_scratch_empty, which also accepts that there is none.
        ASSERT_TRUE(std::filesystem::exists(drive.path(scratch_path)));
        EXPECT_EQ(std::filesystem::file_size(drive.path(scratch_path)), 0u);
    }
}

TEST_F(event_store_test, with_confirm_on_only_y_deletes)
{
    struct row {
        const char* what;
        int code;  // 0: an extended key with scan code `scan`
        int scan;
        bool deletes;
    };
    // The last row sends an extended key whose scan code, 89, equals the character code of Y. It
    // must cancel, so the answer may not be taken from the scan code.
    const row rows[] = {
        {"y", 'y', 0, true},
        {"Y", 'Y', 0, true},
        {"n", 'n', 0, false},
        {"Enter", 13, 0, false},
        {"Esc", 27, 0, false},
        {"F1", 0, 59, false},
        {"scan code of Y", 0, 'Y', false},
    };
    confirm = 1;
    const lines before = {"01/01/95 A", "03/01/95 B", "05/01/95 C"};
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        given(before);
        // A patterned background and a status line make the final comparison meaningful: a window
        // that was not restored exactly would leave cells that differ from them.
        fillscr(7, 1, 177);
        status(1, 7, "@4@Esc @1@Menu");
        std::string screen_before = all_cells();
        event_current = 2;
        // Starts from an empty script, so that a key left over from the previous row cannot answer
        // this row's question.
        keys = headless_backend{};
        // The check is queued ahead of the answering key, so it sees the screen while the question
        // is still open; after delete_event returns the window is gone.
        keys.then([&] {
            const std::string prompt =
                "Type 'Y' to delete this event.  Any other response will cancel.";
            EXPECT_EQ(text_at(14, 25, static_cast<int>(prompt.size())), prompt);
            EXPECT_EQ(attr_at(14, 25), 0x7F);
            EXPECT_EQ(text_at(33, 12, 13), "Delete Record");
        });
        if (r.code == 0)
            keys.ext(r.scan);
        else
            keys.key(r.code);
        delete_event();
        // Proves that the question consumed its key, also in the rows where nothing is deleted.
        EXPECT_FALSE(keys.keys_left());
        lines after = before;
        if (r.deletes)
            after.erase(after.begin() + 1);
        EXPECT_EQ(stored(), after);
        EXPECT_EQ(event_total, after.size());
        // The number is 2 either way, but not the event: after a cancel it is still B, after a
        // deletion it is C, which moved up.
        EXPECT_EQ(event_current, 2u);
        EXPECT_EQ(pop_num, 0) << "the Y/N window is closed";
        EXPECT_EQ(all_cells(), screen_before) << "window gone, status line back";
    }
}

// While the survivors replace the file the status line says so; a crash at that moment leaves
// every event in the event file.
TEST_F(event_store_test, deleting_shows_its_notice_and_a_crash_mid_way_loses_no_event)
{
    // The hook is a plain function pointer, so its lambda cannot capture; a static variable can be
    // reached without a capture.
    static std::string notice;
    confirm = 0;
    given({"01/01/95 A", "03/01/95 B", "05/01/95 C"});
    std::string before = file_bytes();
    event_current = 1;

    // The crash is played in a child process, so that ending in the middle of the replacement
    // leaves this process and its state untouched.
    pid_t child = fork();
    if (child == 0) {
        record_file_before_replace = [] { _exit(7); };
        delete_event();
        // Reached only if the hook never ran; the status 0 then tells the parent that no crash
        // took place. Using _exit keeps the child from running the exit handlers it shares with
        // the test program.
        _exit(0);
    }
    int status_code = 0;
    waitpid(child, &status_code, 0);
    ASSERT_TRUE(WIFEXITED(status_code));
    ASSERT_EQ(WEXITSTATUS(status_code), 7) << "the crash came between flush and replace";
    EXPECT_EQ(file_bytes(), before);
    // Event 1 was being deleted, so the survivors are the old bytes without the first record, and
    // exactly one scratch copy may hold them.
    EXPECT_EQ(leftover_scratch(drive.path(event_path)), lines{before.substr(sizeof(e))})
        << "the survivors were written";

    // The child changed only its own memory and the event file is intact, so event_current is
    // still 1 here and the same deletion can run again, this time to its end.
    record_file_before_replace = [] { notice = text_at(1, 25, 20); };
    delete_event();
    EXPECT_EQ(notice, " Deleting Event...  ");
    EXPECT_EQ(stored(), (lines{"03/01/95 B", "05/01/95 C"}));
}

// --- reading and counting --------------------------------------------------------------------

TEST_F(event_store_test, load_event_reads_whole_records_only)
{
    struct row {
        uint32_t num;
        const char* expected;  // what `event` holds afterwards
    };
    // Number 4 would begin at the 100 stray bytes and number 0 lies before the file. Both have to
    // leave event as it was, without a partly filled record.
    const row rows[] = {
        {1, "01/01/95 A"}, {3, "05/01/95 C"}, {4, "09/09/09 before"}, {0, "09/09/09 before"}};
    given({"01/01/95 A", "03/01/95 B", "05/01/95 C"}, std::string(100, 'z'));
    // load_event reads through the shared events file, which the caller opens beforehand and
    // closes afterwards.
    events.open(event_file, "rb");
    for (const row& r : rows) {
        SCOPED_TRACE(r.num);
        // Reset before each load; otherwise a refused load would show the record of the previous
        // row and could not be told from a wrong read.
        event = make_event("09/09/09 before");
        load_event(r.num);
        EXPECT_EQ(line_of(event), r.expected);
    }
    events.close();
}

TEST_F(event_store_test, the_due_events_are_those_before_the_first_later_than_today)
{
    auto dated = [](const char* date, int count) { return lines(count, std::string(date) + " x"); };
    auto join = [](lines a, const lines& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct row {
        const char* what;
        dos_date today;
        lines events;
        uint32_t due;
    };
    const dos_date dec22 = {2026, 12, 22};
    // Dates compare with their century: in 2026 an event of 12/31/99 is long due, while on
    // 12/31/1999 one of 01/05/00 lies in the next year and is not, which gives 2.
    const row rows[] = {
        {"yesterday, today, tomorrow", dec22, {"12/21/26 a", "12/22/26 b", "12/23/26 c"}, 2},
        {"only later", dec22, {"12/23/26 a", "01/05/27 b"}, 0},
        {"no events", dec22, {}, 0},
        {"last century and today", dec22, {"06/30/98 a", "12/31/99 b", "12/22/26 c"}, 3},
        {"the year after 99 is 00", {1999, 12, 31}, {"12/30/99 a", "12/31/99 b", "01/05/00 c"}, 2},
        // the file is read in blocks: due stretches that end at and just past a block's end
        {"256 due", dec22, join(dated("12/01/26", 256), dated("12/30/26", 3)), 256},
        {"257 due", dec22, join(dated("12/01/26", 257), dated("12/30/26", 3)), 257},
        {"512 due, nothing after", dec22, dated("12/01/26", 512), 512},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // The date is fixed before get_today is called, so that the row's day and not the real one
        // decides what is due.
        set_fixed_date(r.today);
        get_today();
        given(r.events);
        EXPECT_EQ(count_due_events(), r.due);
    }
}

// --- a family past 64 KiB --------------------------------------------------------------------

// 600 events, one on every odd day from 01/01/95 on (14 a month), so that another event fits
// after any of them: record 538 and later start beyond byte 65535.
class large_family_test : public event_store_test {
protected:
    static constexpr int count = 600;

    static std::string date_of(int i, int day_offset = 0)  // i from 0
    {
        // A year takes 12 times 14, or 168, events. Index 0 gives 01/01/95, index 14 gives
        // 02/01/95, and the last, 599, gives 07/23/98. The highest day is 27, so an offset of one
        // day still makes a valid date in February.
        int yr = 95 + i / 168, month = i % 168 / 14 + 1, day = 2 * (i % 14) + 1 + day_offset;
        char text[32];
        std::snprintf(text, sizeof text, "%02d/%02d/%02d", month, day, yr);
        return text;
    }

    void SetUp() override
    {
        event_store_test::SetUp();
        // The running number in the label makes every record different, so a record that ends up
        // in the wrong place shows in the byte comparison.
        for (int i = 0; i < count; ++i)
            family_events.push_back(make_event(date_of(i), "event " + std::to_string(i + 1),
                                               "Company " + std::to_string(i % 37)));
        // No question is asked before a deletion, so the loops need no scripted keys.
        confirm = 0;
    }

    // Writes the whole family anew, so that each pass of a loop changes the same 600 events and
    // not the result of the pass before.
    void start() { given_records(family_events); }

    std::vector<e> family_events;
};

TEST_F(large_family_test, every_record_reads_back_by_its_number)
{
    start();
    ASSERT_EQ(event_total, static_cast<uint32_t>(count));
    // The last record must start beyond what 16 bits can hold. Should the record ever shrink
    // enough to fit, this stops the test instead of letting it pass without reaching such a
    // position.
    ASSERT_GT((count - 1) * sizeof(e), 65535u);
    events.open(event_file, "rb");
    for (uint32_t n = 1; n <= count; ++n) {
        load_event(n);
        ASSERT_EQ(bytes_of({event}), bytes_of({family_events[n - 1]})) << "record " << n;
    }
    events.close();
}

TEST_F(large_family_test, inserts_at_every_position)
{
    // There is one more place to insert than there are events: 601 stands for appending after the
    // last.
    for (uint32_t at = 1; at <= count + 1; ++at) {
        // For place 2 the date is 01/02/95, between the events of 01/01/95 and 01/03/95; for place
        // 601 it is 07/24/98, a day after the last. Place 1 has no event before it and takes a
        // date earlier than all.
        start();
        // one day after the event that ends up just before it
        event = make_event(at == 1 ? "12/31/94" : date_of(static_cast<int>(at) - 2, 1), "new");
        save_event();
        std::vector<e> expected = family_events;
        expected.insert(expected.begin() + (at - 1), event);
        // An assertion that ends the test at the first wrong place, which keeps one fault from
        // being reported hundreds of times.
        ASSERT_EQ(file_bytes(), bytes_of(expected)) << "inserting at " << at;
        ASSERT_EQ(event_current, at);
        ASSERT_EQ(event_total, count + 1u);
    }
}

TEST_F(large_family_test, moves_from_every_position_to_the_front_and_to_the_end)
{
    struct target {
        const char* date;
        bool to_front;
    };
    // The family runs from 01/01/95 to 07/23/98, so these two dates lie outside it on either side,
    // and the target is the same for every starting place.
    for (const target& t : {target{"12/31/94", true}, target{"12/01/99", false}}) {
        for (uint32_t from = 1; from <= count; ++from) {
            start();
            event_current = from;
            event = family_events[from - 1];
            // Only the date changes; label and company stay those of the moved record, so the byte
            // comparison also shows whether the right one was moved.
            std::memcpy(event.date, make_event(t.date, "").date, sizeof event.date);
            move_event();
            std::vector<e> expected = family_events;
            expected.erase(expected.begin() + (from - 1));
            // The record is already taken out here, so the end is number 600 and not 601. Events 1
            // and 600 also cover a new date that leaves the place unchanged.
            expected.insert(t.to_front ? expected.begin() : expected.end(), event);
            ASSERT_EQ(file_bytes(), bytes_of(expected)) << "moving " << from << " to " << t.date;
            ASSERT_EQ(event_current, t.to_front ? 1u : static_cast<uint32_t>(count));
        }
    }
}

TEST_F(large_family_test, deletes_at_every_position)
{
    for (uint32_t at = 1; at <= count; ++at) {
        start();
        event_current = at;
        delete_event();
        std::vector<e> expected = family_events;
        expected.erase(expected.begin() + (at - 1));
        ASSERT_EQ(file_bytes(), bytes_of(expected)) << "deleting " << at;
        ASSERT_EQ(event_total, count - 1u);
        // The number stays, now naming the event that moved up, except after deleting event 600,
        // where it drops to the new last one, 599.
        ASSERT_EQ(event_current, std::min(at, count - 1u));
    }
}
}  // namespace

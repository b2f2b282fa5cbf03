// Import and export of a family on a private directory: the add form's placement, duplicates
// skipped, the backup copy, the one rewrite and the list after it, the exit statuses and their
// reports, a damaged file that changes nothing, whole families through both formats and back,
// the calendar checked line by line, and events in from calendars.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/company_order.h"
#include "platform/file_lock.h"
#include "quilport/commands.h"
#include "quilport/event_import.h"
#include "quilport/import_merge.h"
#include "quilport/installation_id.h"
#include "quilport/text_lines.h"
#include "tests/unit/ordinary_user.h"
#include "tests/unit/port_fixture.h"

namespace fs = std::filesystem;
using port_test::bytes_of;
using port_test::record;
using port_test::text;
using names = std::vector<std::string>;

namespace {
// Records in the order given, unsorted, so a test can build a family that is out of order. The
// city fills a second field that incoming_named leaves unset, so a family record and an incoming
// contact of the same company still differ.
std::vector<profile> records_named(const names& companies)
{
    std::vector<profile> records;
    for (const std::string& company : companies)
        records.push_back(record({{f_company, company}, {f_city, "City of " + company}}));
    return records;
}

std::vector<incoming_contact> incoming_named(const names& companies)
{
    std::vector<incoming_contact> incoming;
    int number = 0;
    for (const std::string& company : companies) {
        incoming_contact in;
        in.line = ++number * 10;
        in.number = number;
        in.values[f_company] = company;
        incoming.push_back(in);
    }
    return incoming;
}

// Reduces records to their companies, keeping the order, so placement can be compared as a plain
// list.
names companies_of(const std::vector<profile>& records)
{
    names out;
    for (const profile& rec : records)
        out.push_back(text(rec, f_company));
    return out;
}

// Binary mode keeps CR and LF as stored. A file that cannot be opened gives an empty string, the
// same as an empty file, so an expected value must be non-empty to prove that the file is there.
std::string read(const fs::path& name)
{
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces whatever the file held. The stream is a temporary, so it is flushed and closed by the
// end of the statement and the code under test sees all the bytes.
void write(const fs::path& name, const std::string& bytes)
{
    std::ofstream(name, std::ios::binary) << bytes;
}

// A stored event of code page bytes, blank-padded.
std::string event(const std::string& date, const std::string& company, const std::string& comment)
{
    e ev;
    std::memset(&ev, ' ', sizeof ev);
    std::memcpy(ev.date, date.data(), date.size());
    std::memcpy(ev.company, company.data(), company.size());
    std::memcpy(ev.comment, comment.data(), comment.size());
    ev.date[12] = ev.company[49] = ev.comment[58] = '\0';
    return std::string(reinterpret_cast<const char*>(&ev), sizeof ev);
}

// The contacts file expected for these records: their bytes one after another, with no header and
// nothing in between.
std::string file_of(const std::vector<profile>& records)
{
    std::string bytes;
    for (const profile& rec : records)
        bytes += bytes_of(rec);
    return bytes;
}

// The import's exit status, run in a child process that may take only 24 MB of address space
// beyond what it holds at the start; -1 when it did not end by itself (it ran out of memory).
int import_with_24_mb_to_spare(const import_request& request)
{
    pid_t child = fork();
    if (child == 0) {
        std::ifstream status("/proc/self/status");
        std::string line;
        unsigned long kb = 0;
        while (std::getline(status, line))
            if (line.rfind("VmSize:", 0) == 0)
                kb = std::stoul(line.substr(7));
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = (kb + 24 * 1024) * 1024;
        setrlimit(RLIMIT_AS, &limit);
        std::fclose(stdout);
        std::fclose(stderr);
        _exit(import_family(request));
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Gives each test a directory of its own, with the family "clients" in it. No family file exists
// until the test writes one, so a test that skips this step starts from a missing family.
class port_family : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the directory's final name over the X's, so this has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/quilport-XXXXXX";
        root = mkdtemp(pattern);
        // The data directory carries its closing slash, because file names are appended to it
        // directly, as in paths.data_dir + "clients.lck".
        paths = {root.string() + "/", "clients"};
    }
    // remove_all deletes a symlink itself and not the file it points to, so the links some tests
    // plant need no cleaning up first.
    void TearDown() override { fs::remove_all(root); }

    // Every file of the directory with its bytes.
    std::map<std::string, std::string> snapshot() const
    {
        // Directory iteration has no fixed order. A map keyed by file name makes two snapshots
        // comparable, and one extra or missing file makes them differ. Permissions and times are
        // not part of it.
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(root))
            files[entry.path().filename().string()] = read(entry.path());
        return files;
    }

    // Writes the input into the family's own directory and returns the import's exit status. The
    // input therefore shows up in snapshot(): a test comparing snapshots has to write in.txt
    // before the first one or leave it out of both.
    int import(exchange_format format, const std::string& content, bool dry_run = false)
    {
        write(root / "in.txt", content);
        return import_family({format, paths, (root / "in.txt").string(), dry_run});
    }

    fs::path root;
    family_paths paths;
};
}  // namespace

TEST(plan_import, places_contacts_as_the_add_form_does)
{
    struct row {
        const char* shows;
        names family, incoming, result;
    };
    const row rows[] = {
        {"into an empty family: upper-cased order, the file's order among equals",
         {},
         {"beta", "Alpha", "alpha", "ALPHA"},
         {"Alpha", "alpha", "ALPHA", "beta"}},
        {"before a contact equal when upper-cased", {"Acme"}, {"ACME"}, {"ACME", "Acme"}},
        {"between and after the family's contacts",
         {"Able", "Cole"},
         {"Zeta", "Baker"},
         {"Able", "Baker", "Cole", "Zeta"}},
        {"upper-cased, so Abel goes before ACME and acme",
         {"ACME"},
         {"acme", "Abel"},
         {"Abel", "acme", "ACME"}},
        {"a family out of order after renames: before the first that is not smaller",
         {"Zed", "Abel"},
         {"Mid"},
         {"Mid", "Zed", "Abel"}},
        {"byte order past ASCII: É after Z", {"Zed"}, {"Émile"}, {"Zed", "Émile"}},
        {"a family in order: each new contact at its own place, before its equal",
         {"Able", "Baker", "Cole", "Dove", "Eton"},
         {"Cat", "Aaron", "Zulu", "cole"},
         {"Aaron", "Able", "Baker", "Cat", "cole", "Cole", "Dove", "Eton", "Zulu"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.shows);
        import_plan plan =
            plan_import(records_named(r.family), incoming_named(r.incoming), "f", "card");
        EXPECT_EQ(companies_of(plan.records), r.result);
        EXPECT_TRUE(plan.reports.empty());
        EXPECT_EQ(plan.added, r.incoming.size());
    }
}

// Baker lands at index 1, so Able stays at 0 and Cole moves to 2. Whole records are compared,
// which would catch a family record rebuilt from its fields with different filler bytes.
TEST(plan_import, keeps_the_family_records_as_they_were)
{
    std::vector<profile> family = records_named({"Able", "Cole"});
    import_plan plan = plan_import(family, incoming_named({"Baker"}), "f", "card");
    ASSERT_EQ(plan.records.size(), 3u);
    EXPECT_EQ(bytes_of(plan.records[0]), bytes_of(family[0]));
    EXPECT_EQ(bytes_of(plan.records[2]), bytes_of(family[1]));
}

// Duplicates are judged by the exact company alone: the family's Acme has a city and the incoming
// one has none, yet it is skipped. ACME differs in case, so it is added and goes before its equal.
TEST(plan_import, skips_exact_duplicates_and_contacts_without_a_company)
{
    import_plan plan =
        plan_import(records_named({"Acme"}), incoming_named({"Acme", "Bee", "ACME", "Bee", ""}),
                    "in.vcf", "card");
    EXPECT_EQ(companies_of(plan.records), (names{"ACME", "Acme", "Bee"}));
    EXPECT_EQ(plan.added, 2u);
    // The second Bee, contact 4, is reported against contact 2, the one accepted earlier from the
    // same input. The file name and the word "card" are the last two arguments of plan_import.
    const names reports = {
        "in.vcf:10: card 1: skipped: \"Acme\" is in the family already",
        "in.vcf:40: card 4: skipped: \"Bee\" is in card 2 already",
        "in.vcf:50: card 5: skipped: it has no company or name",
    };
    EXPECT_EQ(plan.reports, reports);
}

// Baker falls between Able and Cole, so the checks can tell the untouched records on both sides
// from the new one in the middle.
TEST_F(port_family, import_copies_the_backup_rewrites_once_and_writes_the_list)
{
    std::vector<profile> family = records_named({"Able", "Cole"});
    write(paths.contacts(), file_of(family));
    // An older backup is in place first, so the check below shows that it is replaced by the
    // contacts as they were before the import.
    write(paths.backup(), "stale");
    ::testing::internal::CaptureStderr();
    int status = import(exchange_format::csv, "Company,Business City\r\nBaker,Here\r\n");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read(paths.backup()), file_of(family));
    std::string contacts = read(paths.contacts());
    // Stops here on a wrong size, because the substr calls below would throw on offsets past the
    // end.
    ASSERT_EQ(contacts.size(), 3 * sizeof(profile));
    EXPECT_EQ(contacts.substr(0, sizeof(profile)), bytes_of(family[0]));
    EXPECT_EQ(contacts.substr(2 * sizeof(profile)), bytes_of(family[1]));
    // The company is the first field of a record, so the new record's bytes begin with its name.
    EXPECT_EQ(contacts.substr(sizeof(profile), 5), "Baker");
    std::string list = read(paths.list());
    ASSERT_EQ(list.size(), 3 * list_line_size);
    // The second line of the list is Baker's: 5 letters and 44 spaces make 49 characters, and with
    // the three closing bytes the line is 52 long.
    EXPECT_EQ(list.substr(list_line_size, list_line_size),
              "Baker" + std::string(44, ' ') + "\r\r\n");
    // Nothing is left of the replacements: the family's files, its lock and the input only.
    std::set<std::string> files;
    for (const auto& entry : fs::directory_iterator(root))
        files.insert(entry.path().filename().string());
    // The lock file stays behind after a successful import, so it belongs in the expected set.
    EXPECT_EQ(files, (std::set<std::string>{"clients.bkc", "clients.dat", "clients.lck",
                                            "clients.lst", "in.txt"}));
}

// The lock is taken within the test's own process, so this relies on a lock that two holders in
// one process contend for. A lock owned by the process as a whole would let the import through.
TEST_F(port_family, a_family_another_program_holds_is_refused_and_left_as_it_was)
{
    write(paths.contacts(), file_of(records_named({"Acme"})));
    file_lock manager;  // as a running quillmar.exe holds it
    // Without the lock really held, the refusal below would show nothing, so the test stops here
    // if it cannot be taken.
    ASSERT_EQ(manager.take(paths.data_dir + "clients.lck", 0644), lock_state::held);
    write(root / "in.txt", "Company\r\nNew One\r\n");
    // Taken after the lock file and the input exist, so the later comparison can cover the whole
    // directory with no exceptions.
    const auto before = snapshot();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(import_family({exchange_format::csv, paths, (root / "in.txt").string()}), 2);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err,
              "quilport: family clients is in use by quillmar.exe (or another program working "
              "on it); end that program first; nothing was changed\n");
    EXPECT_EQ(snapshot(), before);
    // The same import succeeds once the lock is released, which shows that the lock alone caused
    // the refusal.
    manager.release();
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(import_family({exchange_format::csv, paths, (root / "in.txt").string()}), 0);
    ::testing::internal::GetCapturedStdout();
}

// A contact file this user cannot read, or may only read, is neither taken for an empty family
// nor replaced by a rename (which needs only the directory's permission): the import is refused
// and the contacts and their backup stay as they were.
TEST_F(port_family, a_contact_file_this_user_may_not_read_or_write_is_left_as_it_was)
{
    struct row {
        const char* what;
        fs::perms mode;
    };
    const row rows[] = {
        {"no permission at all", fs::perms::none},
        {"read-only", fs::perms::owner_read},
        {"write-only", fs::perms::owner_write},
    };
    // Each pass writes the contacts, backup, lock and input afresh, so one mode's outcome cannot
    // carry over into the next.
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        const std::string family = file_of(records_named({"Able", "Cole"}));
        write(paths.contacts(), family);
        write(paths.backup(), family);
        write(paths.data_dir + "clients.lck", "");
        write(root / "in.txt", "Company\r\nZeta\r\n");
        hand_over(root);
        // The mode is set last. With no permissions on the file, an ordinary user could no longer
        // fill it through write().
        fs::permissions(paths.contacts(), r.mode);
        // Root passes over permission bits, so the modes only count when the import runs as an
        // ordinary user.
        RUN_AS_ORDINARY_USER([&] {
            ::testing::internal::CaptureStdout();
            ::testing::internal::CaptureStderr();
            int status = import_family({exchange_format::csv, paths, (root / "in.txt").string()});
            ::testing::internal::GetCapturedStdout();
            ::testing::internal::GetCapturedStderr();
            EXPECT_EQ(status, 2);
        });
        // Access comes back before the checks: read() would give an empty string for a file it
        // cannot open, and the next pass could not rewrite it.
        fs::permissions(paths.contacts(), fs::perms::owner_all);
        EXPECT_EQ(read(paths.contacts()), family);
        EXPECT_EQ(read(paths.backup()), family);
    }
}

// A family file this user cannot read exports as a failure, not as an empty family with status 0.
TEST_F(port_family, a_family_file_this_user_cannot_read_is_no_empty_export)
{
    write(paths.contacts(), file_of(records_named({"Able"})));
    // One record's worth of spaces, so the events file is not empty and an export that ignored the
    // failed read would be plainly wrong.
    write(paths.events(), std::string(sizeof(e), ' '));
    hand_over(root);
    // Write-only for the owner: the files exist and have a size, but opening them to read fails.
    for (const fs::path file : {paths.contacts(), paths.events()})
        fs::permissions(file, fs::perms::owner_write);
    RUN_AS_ORDINARY_USER([&] {
        // The contact formats and the calendar draw on different family files, so all three are
        // tried. No output file may be left either, since even an empty one could pass for an
        // export.
        for (exchange_format format :
             {exchange_format::csv, exchange_format::vcard, exchange_format::ics}) {
            ::testing::internal::CaptureStderr();
            EXPECT_EQ(export_family({format, paths, (root / "out.txt").string()}), 2);
            ::testing::internal::GetCapturedStderr();
            EXPECT_FALSE(fs::exists(root / "out.txt"));
        }
    });
}

// Symlinks planted in the data directory: the company list is written as a file of its own, never
// through a link to a file elsewhere; a lock file that is a link cannot hold the lock, so nothing
// is imported without one.
TEST_F(port_family, planted_symlinks_are_never_written_through)
{
    const std::string family = file_of(records_named({"Able"}));
    write(paths.contacts(), family);
    write(root / "elsewhere", "keep");
    // The link stands where the company list goes. A plain open for writing would follow it and
    // overwrite "elsewhere".
    fs::create_symlink(root / "elsewhere", paths.list());
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(import(exchange_format::csv, "Company\r\nZeta\r\n"), 0);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(read(root / "elsewhere"), "keep");
    // The list's name now belongs to a file of its own: the link was replaced, not followed.
    EXPECT_FALSE(fs::is_symlink(paths.list()));

    // Puts the family back to Able alone. Zeta is already in it after the first import, and the
    // comparison at the end expects the contacts without her.
    write(paths.contacts(), family);
    // The first import left a lock file here, and create_symlink fails on a name that is taken.
    fs::remove(paths.data_dir + "clients.lck");
    fs::create_symlink(root / "elsewhere", paths.data_dir + "clients.lck");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(import(exchange_format::csv, "Company\r\nZeta\r\n"), 2);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(read(paths.contacts()), family);
    EXPECT_EQ(read(root / "elsewhere"), "keep");
}

// The four stray bytes are less than a record. They have to stay at the very end, after the added
// Zeta: between records they would shift every record behind them out of step.
TEST_F(port_family, import_keeps_a_partial_record_at_the_end_of_a_damaged_file)
{
    write(paths.contacts(), file_of(records_named({"Able"})) + "tail");
    ASSERT_EQ(import(exchange_format::csv, "Company\r\nZeta\r\n"), 0);
    std::string contacts = read(paths.contacts());
    EXPECT_EQ(contacts.size(), 2 * sizeof(profile) + 4);
    EXPECT_EQ(contacts.substr(contacts.size() - 4), "tail");
}

// Status 1 means the import went through but something was skipped or cut; the contacts file still
// grows by one record.
TEST_F(port_family, skipped_and_shortened_values_give_status_1_each_named_on_stderr)
{
    write(paths.contacts(), file_of(records_named({"Acme"})));
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    int status = import(exchange_format::vcard,
                        "BEGIN:VCARD\r\nVERSION:3.0\r\nORG:Acme\r\nEND:VCARD\r\n"
                        "BEGIN:VCARD\r\nVERSION:3.0\r\nORG:Bee\r\nADR:;;;Llanfairpwllgwyngyll"
                        "gogerychwyrndrobwll;;;\r\nEND:VCARD\r\n");
    std::string err = ::testing::internal::GetCapturedStderr();
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 1);
    std::string in = (root / "in.txt").string();
    // The 21 characters kept are the first 20, up to "gyll", and the g that follows. The report
    // quotes the value as cut.
    EXPECT_EQ(err, "quilport: " + in + ":1: card 1: skipped: \"Acme\" is in the family already\n" +
                       "quilport: " + in +
                       ":5: card 2: city cut to 21 characters: \"Llanfairpwllgwyngyllg\"\n");
    EXPECT_EQ(out, "Brought 1 of 2 contacts into family clients (1 before, 2 after)\n");
    EXPECT_EQ(read(paths.contacts()).size(), 2 * sizeof(profile));
}

// Both inputs start with a sound contact and break off later, one in an unfinished card and one in
// an open quote. An import that stored contacts as it read them would leave Good behind.
TEST_F(port_family, a_damaged_file_gives_status_2_and_changes_nothing)
{
    write(paths.contacts(), file_of(records_named({"Acme"})));
    write(paths.list(), "old list");
    write(paths.backup(), "old backup");
    const auto before = snapshot();
    struct row {
        exchange_format format;
        const char* text;
    };
    const row rows[] = {
        {exchange_format::vcard, "BEGIN:VCARD\r\nORG:Good\r\nEND:VCARD\r\nBEGIN:VCARD\r\nORG:Cut"},
        {exchange_format::csv, "Company,Notes\r\nGood,fine\r\nBad,\"never closed\r\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(import(r.format, r.text), 2);
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("nothing was changed"), std::string::npos) << err;
        auto after = snapshot();
        // import() writes in.txt after the first snapshot and its content differs per case, so it
        // is dropped from both sides. Erasing a name that is not in the map does nothing.
        after.erase("in.txt");
        auto expected = before;
        expected.erase("in.txt");
        // The first snapshot has no clients.lck, so a refused file may not leave even a lock file
        // behind.
        EXPECT_EQ(after, expected);
    }
}

// A dry run gives the status, reports and counts of a real import, but the directory must stay
// byte for byte the same, with no lock file added.
TEST_F(port_family, dry_run_reports_and_changes_nothing)
{
    write(paths.contacts(), file_of(records_named({"Acme"})));
    // Written by hand and not through import(), so that the snapshot below already includes it.
    write(root / "in.txt", "Company\r\nAcme\r\nNew One\r\n");
    const auto before = snapshot();
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    int status = import_family({exchange_format::csv, paths, (root / "in.txt").string(), true});
    std::string err = ::testing::internal::GetCapturedStderr();
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 1);
    // Rows are counted without the header line, so Acme is row 1.
    EXPECT_NE(err.find("row 1: skipped"), std::string::npos);
    EXPECT_EQ(out, "Would bring 1 of 2 contacts into family clients (1 before, 2 after)\n");
    EXPECT_EQ(snapshot(), before);
}

// Four failures share one captured stderr: a family with no contacts file, an export and an import
// on a missing directory, and a missing input file. The searches below look for each kind of
// message in that text.
TEST_F(port_family, missing_directories_and_families_are_errors)
{
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(export_family({exchange_format::vcard, paths, (root / "out.vcf").string()}), 2);
    EXPECT_FALSE(fs::exists(root / "out.vcf"));
    family_paths nowhere{root.string() + "/missing/", "clients"};
    EXPECT_EQ(export_family({exchange_format::csv, nowhere, "-"}), 2);
    write(root / "in.txt", "Company\r\nAcme\r\n");
    EXPECT_EQ(import_family({exchange_format::csv, nowhere, (root / "in.txt").string()}), 2);
    EXPECT_EQ(import_family({exchange_format::csv, paths, (root / "absent.csv").string()}), 2);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("no family clients"), std::string::npos) << err;
    EXPECT_NE(err.find("no data directory"), std::string::npos) << err;
    EXPECT_NE(err.find("cannot read"), std::string::npos) << err;
    // The failed import must not have created the missing directory on its way.
    EXPECT_FALSE(fs::exists(root / "missing"));
}

// A line or row too long for any exchange file is refused with the number of the line (or of the
// row's first line), status 2, before anything is changed.
TEST_F(port_family, a_line_over_one_megabyte_is_refused_with_its_number)
{
    write(paths.contacts(), file_of(records_named({"Acme"})));
    const auto before = snapshot();
    const std::string huge(text_lines::longest_line + 1, 'x');
    struct row {
        exchange_format format;
        std::string text;
        const char* said;
    };
    const row rows[] = {
        {exchange_format::vcard, "BEGIN:VCARD\r\nORG:Good\r\nNOTE:" + huge + "\r\nEND:VCARD\r\n",
         ":3: a line longer than 1 MB"},
        {exchange_format::csv, "Company,Notes\r\nGood,fine\r\nBad," + huge + "\r\n",
         ":3: a line longer than 1 MB"},
        {exchange_format::csv,
         "Company,Notes\r\nGood,fine\r\nBad,\"" + huge.substr(0, 600000) + "\r\n" +
             huge.substr(0, 600000) + "\"\r\n",
         ":3: a row longer than 1 MB"},
        {exchange_format::vcard,
         "BEGIN:VCARD\r\nORG:Good\r\nNOTE:" + huge.substr(0, 600000) + "\r\n " +
             huge.substr(0, 600000) + "\r\nEND:VCARD\r\n",
         ":3: a content line longer than 1 MB"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.said);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(import(r.format, r.text), 2);
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("in.txt" + std::string(r.said)), std::string::npos) << err;
        EXPECT_NE(err.find("nothing was changed"), std::string::npos) << err;
        auto after = snapshot();
        EXPECT_EQ(after.erase("in.txt"), 1u);
        auto expected = before;
        expected.erase("in.txt");
        EXPECT_EQ(after, expected);
    }
}

// The import reads its file a line at a time: a card far larger than the memory it may take (a
// photo of 40 MB, folded as phones fold it) comes in, its photo passed over, with only 24 MB to
// spare. Holding the file whole, as a reader of the whole text does, needs several times the
// file's size.
TEST_F(port_family, an_import_takes_memory_for_its_cards_not_for_the_file)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves address space beyond any limit";
#endif
    {
        std::ofstream in(root / "in.txt", std::ios::binary);
        in << "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Lee\r\nORG:Acme\r\n"
              "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQ\r\n";
        const std::string folded = " " + std::string(74, 'A') + "\r\n";
        for (int i = 0; i < 40 * 1024 * 1024 / 77; ++i)
            in << folded;
        in << "TEL;TYPE=WORK:212 555 0100\r\nEND:VCARD\r\n";
    }
    const int status =
        import_with_24_mb_to_spare({exchange_format::vcard, paths, (root / "in.txt").string()});
    ASSERT_NE(status, -1) << "the import ran out of memory";
    EXPECT_EQ(status, 1) << "the photo, which is not brought in, is reported";
    std::vector<profile> records;
    ASSERT_TRUE(read_contacts(paths, records));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(text(records[0], f_company), "Acme");
    EXPECT_EQ(text(records[0], f_phone), "(212) 555-0100") << "the card's lines after the photo";
}

namespace {
std::string firm(int k)
{
    char name[16];
    std::snprintf(name, sizeof name, "Firm %05d", k);
    return name;
}
}  // namespace

// The new contact file is written as the family's is read through, a block at a time: a family of
// several blocks and more than a MiB, new contacts before, among and after its own, comes out with
// every family record as it was, each new one at its place, the damaged file's tail at the end,
// and a list line for each.
TEST_F(port_family, an_import_written_as_the_family_is_read_places_every_contact)
{
    const int family_size = 3000;
    std::vector<profile> family;
    for (int k = 0; k < family_size; ++k)
        family.push_back(record({{f_company, firm(2 * k)}, {f_city, "Town " + firm(k)}}));
    write(paths.contacts(), file_of(family) + "tail");
    std::string csv = "Company\r\nFirm 99999\r\nFirm 00000\r\n";
    for (int k = family_size - 1; k >= 0; --k)
        csv += firm(2 * k + 1) + "\r\n";
    csv += "Aaron\r\n";
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(import(exchange_format::csv, csv), 1);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "quilport: " + (root / "in.txt").string() +
                  ":3: row 2: skipped: \"Firm 00000\" is in the family already\n");

    names expected = {"Aaron"};
    for (int k = 0; k < 2 * family_size; ++k)
        expected.push_back(firm(k));
    expected.push_back("Firm 99999");
    const std::string contacts = read(paths.contacts());
    ASSERT_EQ(contacts.size(), expected.size() * sizeof(profile) + 4);
    EXPECT_EQ(contacts.substr(contacts.size() - 4), "tail");
    std::string list;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::string rec = contacts.substr(i * sizeof(profile), sizeof(profile));
        const std::string company = rec.substr(0, rec.find('\0'));
        ASSERT_EQ(company.substr(0, company.find_last_not_of(' ') + 1), expected[i])
            << "record " << i;
        if (i % 2 == 1 && i < expected.size() - 1) {  // the family's, between the new ones
            ASSERT_EQ(rec, bytes_of(family[i / 2])) << "record " << i;
        }
        list += expected[i] + std::string(company_chars - expected[i].size(), ' ') + "\r\r\n";
    }
    EXPECT_TRUE(read(paths.list()) == list) << "the list";
}

// An import into a large family holds the family's companies, not its records: 100,000 contacts
// (a 43 MB contact file) take a new one with 24 MB to spare.
TEST_F(port_family, an_import_into_a_large_family_takes_memory_for_its_companies_only)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves address space beyond any limit";
#endif
    {
        std::ofstream out(paths.contacts(), std::ios::binary);
        for (int k = 0; k < 100000; ++k)
            out << bytes_of(record({{f_company, firm(k)}}));
    }
    write(root / "in.txt", "Company\r\nAaron\r\n");
    const int status =
        import_with_24_mb_to_spare({exchange_format::csv, paths, (root / "in.txt").string()});
    ASSERT_NE(status, -1) << "the import ran out of memory";
    EXPECT_EQ(status, 0);
    std::vector<profile> records;
    ASSERT_TRUE(read_contacts(paths, records));
    ASSERT_EQ(records.size(), 100001u);
    EXPECT_EQ(text(records[0], f_company), "Aaron");
    EXPECT_EQ(text(records[100000], f_company), firm(99999));
}

// Every file an import or export makes new is no wider than 0666 less the umask, and a file made
// from the contact file (its backup, its list) no wider than that file either; the contact file
// an import replaces keeps its own bits.
TEST_F(port_family, new_files_respect_the_umask_and_the_contact_files_mode)
{
    struct row {
        mode_t umask;
        unsigned contacts;  // the contact file's mode before, 0 for a family the import makes
        unsigned made;      // the mode of each file made
    };
    const row rows[] = {
        {077, 0, 0600}, {022, 0, 0644}, {077, 0644, 0600}, {022, 0600, 0600}, {002, 0640, 0640},
    };
    auto mode_of = [](const fs::path& file) {
        struct stat info {};
        return stat(file.c_str(), &info) == 0 ? info.st_mode & 07777 : 01000u;
    };
    for (const row& r : rows) {
        SCOPED_TRACE("umask " + std::to_string(r.umask) + ", contacts " +
                     std::to_string(r.contacts));
        for (const auto& entry : fs::directory_iterator(root))
            fs::remove(entry.path());
        if (r.contacts != 0) {
            write(paths.contacts(), file_of(records_named({"Able"})));
            fs::permissions(paths.contacts(), static_cast<fs::perms>(r.contacts));
        }
        const mode_t before = umask(r.umask);
        ::testing::internal::CaptureStdout();
        int imported = import(exchange_format::csv, "Company,Business City\r\nBaker,Here\r\n");
        ::testing::internal::GetCapturedStdout();
        int exported = export_family({exchange_format::vcard, paths, (root / "out.vcf").string()});
        int calendar = export_family({exchange_format::ics, paths, (root / "out.ics").string()});
        umask(before);
        EXPECT_EQ(imported, 0);
        EXPECT_EQ(exported, 0);
        EXPECT_EQ(calendar, 0);
        EXPECT_EQ(mode_of(paths.contacts()), r.contacts != 0 ? r.contacts : r.made);
        for (const std::string& file :
             {paths.backup(), paths.list(), paths.data_dir + "clients.lck"})
            EXPECT_EQ(mode_of(file), r.made) << file;
        const unsigned export_mode = 0666 & ~r.umask;
        EXPECT_EQ(mode_of(root / "out.vcf"), export_mode);
        EXPECT_EQ(mode_of(root / "out.ics"), export_mode);
    }
}

TEST_F(port_family, a_family_goes_out_and_comes_back_byte_for_byte)
{
    // Already in upper-cased order, as the import sorts and could not otherwise give back the same
    // file. The values hold quotes, commas, semicolons, a long run of spaces and accented bytes,
    // which each format has to escape or convert and restore. The a of Montréal is written \x61
    // because a hex escape takes in every hex digit that follows: \x82a would be read as one
    // number.
    std::vector<profile> family = {
        record({{f_company, "Able \"Quoted\", Inc."},
                {f_notes, "one" + std::string(46, ' ') + "two"}}),
        record({{f_company, "acme; lower"}, {f_contact, "Jo March"}, {f_phone, "(212) 555-0100"}}),
        record({{f_company, "ACME; upper"}, {f_initial, "01/05/00 Wed"}}),
        record({{f_company, "Caf\x82 Noir"}, {f_city, "Montr\x82\x61l"}}),
        record({{f_company, "Zeta"}, {f_street, "Last St"}}),
    };
    write(paths.contacts(), file_of(family));
    for (exchange_format format : {exchange_format::vcard, exchange_format::csv}) {
        SCOPED_TRACE(format == exchange_format::vcard ? "vcard" : "csv");
        std::string exported = (root / "out.txt").string();
        ASSERT_EQ(export_family({format, paths, exported}), 0);
        // A second family in the same directory with no contacts yet, so the import starts from
        // nothing.
        family_paths copy{paths.data_dir, "copy"};
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(import_family({format, copy, exported}), 0);
        ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(read(copy.contacts()), read(paths.contacts()));
        // Left in place, these contacts would make every one of the next format's a duplicate, and
        // the status would be 1 instead of 0.
        fs::remove(copy.contacts());
    }
}

// Zed, Abel, Moss comes back as Abel, Moss, Zed: the round trip keeps each record's bytes but not
// an order that renames had disturbed.
TEST_F(port_family, a_family_reordered_by_renames_comes_back_in_the_add_forms_order)
{
    write(paths.contacts(), file_of(records_named({"Zed", "Abel", "Moss"})));
    std::string exported = (root / "out.vcf").string();
    ASSERT_EQ(export_family({exchange_format::vcard, paths, exported}), 0);
    family_paths copy{paths.data_dir, "copy"};
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(import_family({exchange_format::vcard, copy, exported}), 0);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(read(copy.contacts()), file_of(records_named({"Abel", "Moss", "Zed"})));
}

TEST_F(port_family, the_calendar_has_one_all_day_event_per_event_line_by_line)
{
    write(paths.events(), event("12/31/99 Fri", "Acme, Inc.", "Call about; the order") +
                              event("02/29/00 Tue", "Caf\x82", "") +
                              event("xx/yy/zz    ", "Broken", "never shown"));
    struct row {
        bool todo;
        std::vector<std::string> dated;  // the lines that carry the dates, per event
    };
    const row rows[] = {
        {false, {"DTSTART;VALUE=DATE:19991231", "DTEND;VALUE=DATE:20000101", "TRANSP:TRANSPARENT"}},
        {true, {"DUE;VALUE=DATE:19991231", "STATUS:NEEDS-ACTION"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.todo ? "to-dos" : "events");
        std::string out = (root / "out.ics").string();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(export_family({exchange_format::ics, paths, out, r.todo}), 1);
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(err,
                  "quilport: event 3 (Broken): date \"xx/yy/zz\" is no date from 1994 to "
                  "2093: left out\n");
        std::string ics = read(out);
        ASSERT_GE(ics.size(), 2u);
        EXPECT_EQ(ics.substr(ics.size() - 2), "\r\n");
        std::vector<std::string> lines;
        for (std::size_t start = 0; start < ics.size();) {
            std::size_t end = ics.find("\r\n", start);
            ASSERT_NE(end, std::string::npos);
            std::string line = ics.substr(start, end - start);
            EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);  // no bare CR or LF
            EXPECT_LE(line.size(), 75u);
            lines.push_back(line);
            start = end + 2;
        }
        const std::string kind = r.todo ? "VTODO" : "VEVENT";
        std::vector<std::string> expected = {"BEGIN:VCALENDAR", "VERSION:2.0",
                                             "PRODID:-//Quillmar//quilport//EN",
                                             "CALSCALE:GREGORIAN", "BEGIN:" + kind};
        ASSERT_GT(lines.size(), 7u);
        expected.push_back(lines[5]);  // UID, checked below
        expected.push_back(lines[6]);  // DTSTAMP
        for (const std::string& dated : r.dated)
            expected.push_back(dated);
        expected.push_back("SUMMARY:Acme\\, Inc.");
        expected.push_back("X-QUILLMAR-COMPANY:Acme\\, Inc.");
        expected.push_back("DESCRIPTION:Call about\\; the order");
        expected.push_back("END:" + kind);
        lines.resize(std::min(lines.size(), expected.size()));
        EXPECT_EQ(lines, expected);
        EXPECT_EQ(lines[5].substr(0, 4), "UID:");
        EXPECT_EQ(lines[5].substr(lines[5].size() - 9), "@quillmar");
        ASSERT_EQ(lines[6].size(), 24u);
        EXPECT_EQ(lines[6].substr(0, 8), "DTSTAMP:");
        EXPECT_EQ(lines[6].back(), 'Z');
        // The second event: a leap day of 2000 and an accented company, no DESCRIPTION.
        EXPECT_NE(ics.find("SUMMARY:Caf\xC3\xA9\r\nX-QUILLMAR-COMPANY:Caf\xC3\xA9\r\nEND:" + kind), std::string::npos);
        EXPECT_NE(ics.find(r.todo ? "DUE;VALUE=DATE:20000229" : "DTSTART;VALUE=DATE:20000229"),
                  std::string::npos);
        EXPECT_EQ(ics.find(r.todo ? "DTSTART" : "DUE"), std::string::npos);
        EXPECT_EQ(ics.substr(ics.size() - 15), "END:VCALENDAR\r\n");
    }
}

// A phone's export of a thousand people (no ORG, quoted-printable names, a mobile each) into an
// empty family: every card arrives, each person's name as the company, in the add form's order.
TEST_F(port_family, a_thousand_people_from_a_phone_come_in_whole_and_in_order)
{
    std::string cards;
    std::vector<std::pair<std::string, std::string>> expected;  // upper-cased key, name
    // 7919 and 1000 share no factor, so the numbers 0 to 999 each come up once and no name is a
    // duplicate. The first three are mc0, Mac919 and MC838; upper-cased they sort as Mac919, mc0,
    // MC838, while raw bytes would give MC838, Mac919, mc0.
    for (int n = 0; n < 1000; ++n) {
        // Names whose order differs from the file's and from plain byte order.
        std::string name = (n % 3 == 0   ? "mc"
                            : n % 3 == 1 ? "Mac"
                                         : "MC") +
                           std::to_string((n * 7919) % 1000) + " Ren=C3=A9e";
        // The encoded ending " Ren=C3=A9e" is 11 characters long; it is swapped for the text that
        // the import should decode it to.
        std::string shown = name.substr(0, name.size() - 11) + " Renée";
        cards += "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;" +
                 name + "\r\nFN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:" + name +
                 "\r\nTEL;CELL:+1 206 555 " + std::to_string(1000 + n) + "\r\nEND:VCARD\r\n";
        // Upper-cases ASCII letters only and leaves the bytes of é alone. The expected order is
        // worked out here independently of the import's own code.
        std::string key = shown;
        for (char& ch : key)
            ch = ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
        expected.push_back({key, shown});
    }
    std::stable_sort(expected.begin(), expected.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(import(exchange_format::vcard, cards), 0);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    std::string stored = read(paths.contacts());
    ASSERT_EQ(stored.size(), expected.size() * sizeof(profile));
    // The checks in this loop are ASSERTs, so one misplaced record stops the test at its number
    // instead of failing for hundreds after it.
    for (std::size_t k = 0; k < expected.size(); ++k) {
        profile rec;
        // Copied into a real record, since the string's bytes need not be aligned for one.
        std::memcpy(&rec, stored.data() + k * sizeof(profile), sizeof rec);
        ASSERT_EQ(text(rec, f_company), expected[k].second) << "record " << k + 1;
        // The mobile number lands in f_direct, rewritten from +1 206 555 1000 to (206) 555-1000.
        // The last four digits run from 1000 to 1999, so the first 11 characters are the same in
        // every record.
        ASSERT_EQ(text(rec, f_direct).substr(0, 11), "(206) 555-1") << "record " << k + 1;
    }
}

// The summary on standard output says the contacts came in only once they have: a backup that
// cannot be written (here a directory stands at its name) ends the import with status 2, the
// contact file as it was, and no summary.
TEST_F(port_family, an_import_that_cannot_write_reports_no_contacts_brought_in)
{
    const std::string family = file_of(records_named({"Acme"}));
    write(paths.contacts(), family);
    fs::create_directory(paths.backup());
    write(fs::path(paths.backup()) / "kept", "x");
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    int status = import(exchange_format::csv, "Company\r\nNew One\r\n");
    std::string out = ::testing::internal::GetCapturedStdout();
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 2);
    EXPECT_EQ(out, "");
    EXPECT_NE(err.find("cannot write the backup"), std::string::npos) << err;
    EXPECT_EQ(read(paths.contacts()), family);
}

// A family file that is there but cannot be read (here a directory stands at its name) is an
// error, not a family without contacts or events: status 2, and no export written.
TEST_F(port_family, a_family_file_that_cannot_be_read_gives_status_2)
{
    struct row {
        exchange_format format;
        std::string unreadable;
    };
    const row rows[] = {
        {exchange_format::vcard, paths.contacts()},
        {exchange_format::csv, paths.contacts()},
        {exchange_format::ics, paths.events()},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.unreadable);
        fs::create_directory(r.unreadable);
        write(fs::path(r.unreadable) / "kept", "x");
        const std::string out = (root / "out.txt").string();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(export_family({r.format, paths, out}), 2);
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("cannot read"), std::string::npos) << err;
        EXPECT_FALSE(fs::exists(out));
        fs::remove_all(r.unreadable);
    }
    // An import does not take such a contact file for an empty family.
    fs::create_directory(paths.contacts());
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(import(exchange_format::csv, "Company\r\nNew One\r\n"), 2);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("cannot read " + paths.contacts() + "; nothing was changed"),
              std::string::npos)
        << err;
    EXPECT_FALSE(fs::exists(paths.backup()));
}

namespace {
// The UIDs of an export, in their order.
std::vector<std::string> uids_in(const std::string& text)
{
    std::vector<std::string> uids;
    for (std::size_t at = text.find("\nUID:"); at != std::string::npos;
         at = text.find("\nUID:", at + 1))
        uids.push_back(text.substr(at + 5, text.find('\r', at) - at - 5));
    return uids;
}

std::string events_of(const std::vector<e>& records)
{
    return std::string(reinterpret_cast<const char*>(records.data()), records.size() * sizeof(e));
}
}  // namespace

// UIDs come from the data directory's own identifier: the same export twice gives the same
// UIDs, and the same family and companies in another data directory give others.
TEST_F(port_family, uids_are_the_data_directorys_own_and_stay)
{
    write(paths.contacts(), file_of(records_named({"IBM", "Zeta"})));
    write(paths.events(), event("12/31/99 Fri", "IBM", "Renewal") +
                              event("12/31/99 Fri", "IBM", "Renewal"));
    fs::path other = root / "other";
    fs::create_directory(other);
    family_paths elsewhere{other.string() + "/", paths.family};
    write(elsewhere.contacts(), read(paths.contacts()));
    write(elsewhere.events(), read(paths.events()));
    for (exchange_format format : {exchange_format::vcard, exchange_format::ics}) {
        SCOPED_TRACE(format == exchange_format::vcard ? "vcard" : "ics");
        auto exported = [&](const family_paths& from, const char* name) {
            const std::string out = (root / name).string();
            EXPECT_EQ(export_family({format, from, out}), 0);
            return uids_in(read(out));
        };
        std::vector<std::string> first = exported(paths, "first"),
                                 again = exported(paths, "again"),
                                 other_dir = exported(elsewhere, "other_dir");
        ASSERT_EQ(first.size(), 2u);
        EXPECT_NE(first[0], first[1]);
        EXPECT_EQ(again, first);
        ASSERT_EQ(other_dir.size(), 2u);
        EXPECT_NE(other_dir[0], first[0]);
        EXPECT_NE(other_dir[1], first[1]);
    }
    // One identifier per data directory, made once, for this user's eyes only.
    struct stat id {};
    ASSERT_EQ(stat((root / installation_id_file).c_str(), &id), 0);
    EXPECT_EQ(id.st_mode & 0777, 0600u);
    EXPECT_EQ(read(root / installation_id_file).size(), 33u);
    EXPECT_NE(read(root / installation_id_file), read(other / installation_id_file));
    // A CSV export has no UIDs and leaves a fresh data directory as it was.
    fs::remove(other / installation_id_file);
    EXPECT_EQ(export_family({exchange_format::csv, elsewhere, (root / "out.csv").string()}), 0);
    EXPECT_FALSE(fs::exists(other / installation_id_file));
}

// A family's events out as a calendar (or as to-dos) and into an empty family come back byte
// for byte: identical events twice, a comment of 58 characters, one that starts with blanks,
// an accented company with a comma, an event without a comment, the file's date order.
TEST_F(port_family, our_own_calendar_into_an_empty_family_gives_the_event_file_back)
{
    const std::string events =
        event("12/31/99 Fri", "Fabrikam, Inc.", "Renewal; bring the contract") +
        event("12/31/99 Fri", "Fabrikam, Inc.", "Renewal; bring the contract") +
        event("01/05/00 Wed", "Fabrikam, Inc.", std::string(58, 'x')) +
        event("02/29/00 Tue", "Soci\x82t\x82 G\x82n\x82rale", "") +
        event("02/29/00 Tue", "Acme", "  indented \\ with a backslash");
    write(paths.events(), events);
    for (bool todo : {false, true}) {
        SCOPED_TRACE(todo ? "to-dos" : "events");
        const std::string ics = (root / "out.ics").string();
        ASSERT_EQ(export_family({exchange_format::ics, paths, ics, todo}), 0);
        family_paths empty{paths.data_dir, todo ? "todos" : "events"};
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(import_family({exchange_format::ics, empty, ics}), 0);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(),
                  "Brought 5 of 5 events into family " + empty.family +
                      " (0 before, 5 after)\n");
        EXPECT_EQ(read(empty.events()), events);
    }
}

// A desk calendar's file: the company from the SUMMARY's start (capitals and small letters
// alike, a whole word), the comment from the rest or from DESCRIPTION, an alarm's and a time
// zone's texts passed over; what finds no place is reported with its line, status 1.
TEST_F(port_family, a_desk_calendars_events_and_tasks_come_in_by_the_company_they_name)
{
    write(paths.contacts(), file_of({record({{f_company, "Acme Tools"}}),
                                     record({{f_company, "M\x81ller Maschinenbau"}})}));
    write(paths.events(), event("03/20/26 Fri", "Acme Tools", "already here"));
    const std::string file = port_test::fixture_path("desk_calendar_events_and_tasks.ics");
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(import_family({exchange_format::ics, paths, file}), 1);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Brought 3 of 7 events into family clients (1 before, 4 after)\n");
    EXPECT_EQ(read(paths.events()),
              event("03/15/26 Sun", "Acme Tools", "call back about the order") +
                  event("03/20/26 Fri", "Acme Tools", "already here") +
                  event("03/20/26 Fri", "M\x81ller Maschinenbau", "send the catalogue") +
                  event("04/01/26 Wed", "Acme Tools",
                        "Weekly review of the spring order, the invoices and the de"));
    const char* reported[] = {
        ":29: event 3: SUMMARY \"Acme Toolshed open day\" begins with no company of the "
        "family: left out\n",
        ":34: event 4: SUMMARY \"Lunch with Ann\" begins with no company of the family: left "
        "out\n",
        ":39: event 5: no DTSTART or DUE: left out\n",
        ":43: event 6: RRULE (line 46) not brought in: an event is one day, its first\n",
        ":43: event 6: comment cut to 58 characters: \"Weekly review of the spring order, the "
        "invoices and the de\"\n",
        ":51: event 7: DTSTART \"19500101\" is no date from 1994 to 2093: left out\n",
    };
    for (const char* line : reported)
        EXPECT_NE(err.find(file + line), std::string::npos) << line << "\nin\n" << err;
    EXPECT_EQ(read(paths.event_backup()), event("03/20/26 Fri", "Acme Tools", "already here"));
}

// New events go where the event store would insert them one after another: after every event
// of their date; an event the family has already is skipped and reported.
TEST(plan_event_import, places_events_after_those_of_their_date_and_skips_the_familys_own)
{
    auto record_of = [](const std::string& bytes) {
        e ev;
        std::memcpy(&ev, bytes.data(), sizeof ev);
        return ev;
    };
    auto coming = [&](int number, const std::string& date, const std::string& comment) {
        return prepared_event{number * 10, number, record_of(event(date, "Acme", comment)), true,
                              {}};
    };
    const std::vector<e> family = {record_of(event("01/10/95 Tue", "Acme", "first")),
                                   record_of(event("01/10/95 Tue", "Acme", "second")),
                                   record_of(event("02/01/95 Wed", "Acme", "third"))};
    const std::vector<prepared_event> incoming = {
        coming(1, "01/10/95 Tue", "new on the tenth"), coming(2, "03/01/95 Wed", "appended"),
        coming(3, "12/31/94 Sat", "before all"), coming(4, "01/10/95 Tue", "second"),
        coming(5, "01/10/95 Tue", "also on the tenth"), coming(6, "01/05/00 Wed", "year 2000")};
    event_plan plan = plan_event_import(family, incoming, "in.ics");
    EXPECT_EQ(events_of(plan.records),
              event("12/31/94 Sat", "Acme", "before all") + event("01/10/95 Tue", "Acme", "first") +
                  event("01/10/95 Tue", "Acme", "second") +
                  event("01/10/95 Tue", "Acme", "new on the tenth") +
                  event("01/10/95 Tue", "Acme", "also on the tenth") +
                  event("02/01/95 Wed", "Acme", "third") +
                  event("03/01/95 Wed", "Acme", "appended") +
                  event("01/05/00 Wed", "Acme", "year 2000"));
    EXPECT_EQ(plan.added, 5u);
    EXPECT_EQ(plan.reports, names{"in.ics:40: event 4: already in the family: skipped"});
}

// A file that is no calendar, or a damaged one, changes nothing (status 2); so does a dry run,
// which says what would happen.
TEST_F(port_family, a_damaged_calendar_or_a_dry_run_changes_nothing)
{
    write(paths.contacts(), file_of(records_named({"Acme"})));
    write(paths.events(), event("01/10/95 Tue", "Acme", "kept"));
    const std::string one = "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART:20260101\r\n"
                            "SUMMARY:Acme: new\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    struct row {
        std::string content;
        const char* says;
    };
    const row rows[] = {
        {"", "no event or to-do in the file"},
        {"BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n", "no event or to-do in the file"},
        {"BEGIN:VCARD\r\nEND:VCARD\r\n", ":1: no iCalendar file: BEGIN:VCALENDAR is missing"},
        {one.substr(0, one.find("END:VEVENT")), ":2: VEVENT has no END:VEVENT"},
        {one.substr(0, one.find("END:VCALENDAR")) + "END:VTODO\r\n",
         ":6: END:VTODO inside VCALENDAR (line 1)"},
        {one + "SUMMARY:outside\r\n", ":7: text outside a calendar"},
        {"BEGIN:VCALENDAR\r\nno colon here\r\n", ":2: no iCalendar content line"},
    };
    const auto before = snapshot();
    for (const row& r : rows) {
        SCOPED_TRACE(r.content);
        write(root / "in.ics", r.content);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(import_family({exchange_format::ics, paths, (root / "in.ics").string()}), 2);
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(r.says), std::string::npos) << err;
        EXPECT_NE(err.find("nothing was changed"), std::string::npos) << err;
        fs::remove(root / "in.ics");
        EXPECT_EQ(snapshot(), before);
    }
    write(root / "in.ics", one);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(import_family({exchange_format::ics, paths, (root / "in.ics").string(), true}), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Would bring 1 of 1 events into family clients (1 before, 2 after)\n");
    fs::remove(root / "in.ics");
    EXPECT_EQ(snapshot(), before);
}

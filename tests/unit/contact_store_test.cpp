// The contact store on a private drive: insertion by the upper-cased name list, re-placement by
// byte order with the events following, deletion through the scratch file, the name list, the
// duplicate test and the file copy; small families for the rules, large ones for positions past
// 64 KiB and record numbers past 65,535, and damaged files.
#include "quillmar/store/contact_store.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/record_file.h"
#include "core/text.h"
#include "platform/fault.h"
#include "quillmar/state.h"
#include "quillmar/store/family_files.h"
#include "tests/screen/contact_builder.h"
#include "tests/screen/screen_fixture.h"
#include "tests/unit/ignored_faults.h"
#include "tests/unit/main_menu_pass.h"
#include "tests/unit/leftover_scratch.h"
#include "tests/unit/ordinary_user.h"

namespace fs = std::filesystem;
using names = std::vector<std::string>;

namespace {
std::string trimmed(const char* field)
{
    return {field, static_cast<std::size_t>(find_end(field))};
}

e an_event(const std::string& date, const std::string& company, const std::string& comment)
{
    e ev;
    put_text(ev.date, sizeof ev.date, date);
    put_text(ev.company, sizeof ev.company, company);
    put_text(ev.comment, sizeof ev.comment, comment);
    return ev;
}

class contact_store_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_state();
        std::strcpy(family, "contacts");
        drive.make_default_layout();
        make_file_names();
    }

    static std::string data(const std::string& name) { return "quillmar/data/" + name; }

    // Writes the contact file as given and counts it as start-up does.
    void write_family(const names& companies, const std::string& tail = "")
    {
        std::string bytes;
        for (const std::string& company : companies)
            bytes += bytes_of(contact(company));
        drive.write(data("contacts.dat"), bytes + tail);
        total = find_total();
        current = 1;
    }

    void write_events(const std::vector<e>& events)
    {
        std::string bytes;
        for (const e& ev : events)
            bytes.append(reinterpret_cast<const char*>(&ev), sizeof ev);
        drive.write(data("contacts.evn"), bytes);
        event_total = find_event_total();
    }

    // The contact file holds exactly these contacts, in this order, each with its own fields,
    // followed by `tail`. `renamed` names a record that was re-placed: {new company, old company}
    // (its other fields are still those made from the old one).
    void expect_family(const names& companies,
                       const std::pair<std::string, std::string>& renamed = {},
                       const std::string& tail = "") const
    {
        std::string file = drive.read(data("contacts.dat"));
        ASSERT_EQ(file.size(), companies.size() * sizeof(profile) + tail.size());
        for (std::size_t i = 0; i < companies.size(); ++i) {
            SCOPED_TRACE("record " + std::to_string(i + 1));
            const std::string& origin =
                companies[i] == renamed.first ? renamed.second : companies[i];
            profile expected = contact(origin);
            put_text(expected.company, sizeof expected.company, companies[i]);
            ASSERT_EQ(file.substr(i * sizeof(profile), sizeof(profile)), bytes_of(expected))
                << "holds " << trimmed(file.data() + i * sizeof(profile));
        }
        EXPECT_EQ(file.substr(companies.size() * sizeof(profile)), tail);
    }

    // The scratch file is never left holding records.
    void expect_no_scratch_records() const
    {
        fs::path scratch = drive.path(data("temp.tmp"));
        if (fs::exists(scratch)) {
            EXPECT_EQ(fs::file_size(scratch), 0u);
        }
    }

    temp_drive drive;
};

TEST_F(contact_store_test, insertion_goes_before_the_first_equal_or_greater_upper_cased_name)
{
    struct row {
        names before;
        const char* added;
        names after;
        uint32_t current;  // what `current` is afterwards; the caller sets 5 beforehand
    };
    const row rows[] = {
        {{}, "Able", {"Able"}, 5},  // the first contact leaves `current` as the caller set it
        {{"Able", "Cole"}, "Baker", {"Able", "Baker", "Cole"}, 2},
        {{"Able", "Baker", "Cole"}, "Zeta", {"Able", "Baker", "Cole", "Zeta"}, 4},
        {{"Bell", "Cole"}, "Able", {"Able", "Bell", "Cole"}, 1},
        {{"Acme"}, "ACME", {"ACME", "Acme"}, 1},  // equal when upper-cased counts as greater
        {{"ACME"}, "acme", {"acme", "ACME"}, 1},
        {{"Abel"}, "ACME", {"Abel", "ACME"}, 2},  // ABEL < ACME, though 'b' > 'C' in byte order
        {{"Able Co"}, "Able", {"Able", "Able Co"}, 1},  // the padding blank ranks below letters
        {{"Able", "Cole"}, "cole", {"Able", "cole", "Cole"}, 2},
        // A family out of that order (another program's file): the first greater name still
        // decides, though the new one goes after the last.
        {{"Zoo", "apple"}, "Mango", {"Mango", "Zoo", "apple"}, 1},
        {{"Zoo", "apple"}, "zz", {"Zoo", "apple", "zz"}, 3},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string("adding ") + r.added);
        write_family(r.before);
        current = 5;
        record = contact(r.added);
        ASSERT_TRUE(save_record());
        ++total;
        expect_family(r.after);
        EXPECT_EQ(current, r.current);
        EXPECT_EQ(new_data_file, 0);
        expect_no_scratch_records();
    }
}

// A rename places by byte order, which can leave a name out of the add form's order (lower case
// ranks after every capital): the adds after it still go before the first greater name.
TEST_F(contact_store_test, adds_after_a_rename_out_of_order_go_before_the_first_greater_name)
{
    write_family({"Bell", "Cole"});
    const auto add = [&](const char* company, uint32_t place) {
        record = contact(company);
        ASSERT_TRUE(save_record());
        ++total;
        EXPECT_EQ(current, place) << company;
    };
    add("Dunn", 3);
    current = 1;
    load_record(current);
    put_text(record.company, sizeof record.company, "apple");
    ASSERT_TRUE(move_record());
    add("Baker", 1);
    add("Eddy", 5);
    expect_family({"Baker", "Cole", "Dunn", "apple", "Eddy"}, {"apple", "Bell"});
}

TEST_F(contact_store_test, first_contact_creates_the_file_and_a_one_line_list)
{
    ASSERT_FALSE(fs::exists(drive.path(data("contacts.dat"))));
    record = contact("Able");
    ASSERT_TRUE(save_record());
    ++total;
    EXPECT_EQ(drive.read(data("contacts.dat")), bytes_of(contact("Able")));
    list_companies();
    EXPECT_EQ(drive.read(data("contacts.lst")), list_line("Able"));
}

TEST_F(contact_store_test, rename_moves_the_contact_by_byte_order)
{
    struct row {
        names before;
        uint32_t n;
        const char* renamed;
        names after;
        uint32_t current;
    };
    const names abd = {"Able", "Bell", "Dunn"};
    const row rows[] = {
        {abd, 2, "Carr", {"Able", "Carr", "Dunn"}, 2},
        {abd, 2, "Eddy", {"Able", "Dunn", "Eddy"}, 3},
        {abd, 3, "Cole", {"Able", "Bell", "Cole"}, 3},
        {abd, 1, "Baby", {"Baby", "Bell", "Dunn"}, 1},
        {abd, 3, "Aaron", {"Aaron", "Able", "Bell"}, 1},
        {abd, 1, "Zulu", {"Bell", "Dunn", "Zulu"}, 3},
        {{"Abel", "Acme"}, 2, "ACME", {"ACME", "Abel"}, 1},  // upper case ranks first
        {{"Able", "Bell", "Cole", "Dunn"}, 2, "Coles", {"Able", "Cole", "Coles", "Dunn"}, 3},
        {{"Able", "Bell", "Cole", "Dunn"}, 4, "Bella", {"Able", "Bell", "Bella", "Cole"}, 3},
        {{"Able", "Bell", "Cole", "Dunn"}, 1, "Coal", {"Bell", "Coal", "Cole", "Dunn"}, 2},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.before[r.n - 1] + " renamed " + r.renamed);
        write_family(r.before);
        current = r.n;
        load_record(current);
        put_text(record.company, sizeof record.company, r.renamed);
        ASSERT_TRUE(move_record());
        expect_family(r.after, {r.renamed, r.before[r.n - 1]});
        EXPECT_EQ(current, r.current);
        EXPECT_EQ(total, r.before.size());
        expect_no_scratch_records();
        EXPECT_FALSE(fs::exists(drive.path(data("contacts.evn"))))
            << "a family without events gets none";
    }
}

TEST_F(contact_store_test, rename_gives_the_new_name_to_exactly_the_events_of_the_old_one)
{
    const std::vector<e> events = {
        an_event("01/02/95 Mon", "Bell", "Call about the order"),
        an_event("01/03/95 Tue", "BELL", "Not the same company"),
        an_event("01/04/95 Wed", "Bellamy", "Nor this one"),
        an_event("01/05/95 Thu", "Dunn", "Lunch"),
        an_event("01/06/95 Fri", "Bell", "Send the invoice"),
    };
    for (const char* renamed : {"Eddy", "Carr"}) {  // moved, and left in place
        SCOPED_TRACE(renamed);
        write_family({"Able", "Bell", "Dunn"});
        write_events(events);
        current = 2;
        load_record(2);
        put_text(record.company, sizeof record.company, renamed);
        ASSERT_TRUE(move_record());

        std::vector<e> expected = events;
        put_text(expected[0].company, sizeof expected[0].company, renamed);
        put_text(expected[4].company, sizeof expected[4].company, renamed);
        std::string wanted;
        for (const e& ev : expected)
            wanted.append(reinterpret_cast<const char*>(&ev), sizeof ev);
        EXPECT_EQ(drive.read(data("contacts.evn")), wanted);
    }
}

TEST_F(contact_store_test, deletion_closes_the_gap_through_an_emptied_scratch_file)
{
    struct row {
        names before;
        uint32_t n;
        names after;
        uint32_t current;
    };
    const row rows[] = {
        {{"Able", "Bell", "Cole"}, 3, {"Able", "Bell"}, 2},
        {{"Able", "Bell", "Cole"}, 1, {"Bell", "Cole"}, 1},
        {{"Able", "Bell", "Cole"}, 2, {"Able", "Cole"}, 2},
        {{"Able"}, 1, {}, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE("deleting " + r.before[r.n - 1]);
        write_family(r.before);
        write_events({an_event("01/02/95 Mon", r.before[r.n - 1], "Kept after the contact goes")});
        const std::string kept_events = drive.read(data("contacts.evn"));
        main_menu_pass();
        current = r.n;
        ASSERT_TRUE(delete_record());
        expect_family(r.after);
        EXPECT_EQ(total, r.after.size());
        EXPECT_EQ(current, r.current);
        EXPECT_EQ(new_data_file, r.after.empty() ? 1 : 0);
        if (!r.after.empty()) {
            EXPECT_EQ(trimmed(record.company), r.after.back()) << "the last record copied";
        }
        ASSERT_TRUE(fs::exists(drive.path(data("temp.tmp"))));
        EXPECT_EQ(fs::file_size(drive.path(data("temp.tmp"))), 0u);
        EXPECT_EQ(drive.read(data("contacts.evn")), kept_events);

        main_menu_pass();
        EXPECT_EQ(drive.read(data("contacts.bkc")), drive.read(data("contacts.dat")));
        EXPECT_EQ(fs::file_size(drive.path(data("contacts.bkc"))),
                  r.after.size() * sizeof(profile));
        std::string lines;
        for (const std::string& company : r.after)
            lines += list_line(company);
        EXPECT_EQ(drive.read(data("contacts.lst")), lines);
    }
}

// A crash after the survivors are flushed to the scratch file and before they take the contact
// file's name: the contact file still holds every contact.
TEST_F(contact_store_test, a_crash_during_deletion_loses_no_contact)
{
    write_family({"Able", "Bell", "Cole"});
    const std::string before = drive.read(data("contacts.dat"));
    pid_t child = fork();
    if (child == 0) {
        record_file_before_replace = [] { _exit(7); };
        current = 2;
        delete_record();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 7) << "the crash came at the moment under test";
    EXPECT_EQ(drive.read(data("contacts.dat")), before);
    EXPECT_EQ(leftover_scratch(drive.path(data("contacts.dat"))),
              std::vector<std::string>{bytes_of(contact("Able")) + bytes_of(contact("Cole"))});
}

TEST_F(contact_store_test, list_has_one_52_byte_line_per_contact)
{
    const std::string longest(49, 'W');
    write_family({"Able", longest, "Cole"});
    drive.write(data("contacts.lst"), "stale");
    list_companies();
    EXPECT_EQ(drive.read(data("contacts.lst")),
              list_line("Able") + longest + "\r\r\n" + list_line("Cole"));

    total = 0;
    new_data_file = 1;
    list_companies();
    ASSERT_TRUE(fs::exists(drive.path(data("contacts.lst"))));
    EXPECT_EQ(fs::file_size(drive.path(data("contacts.lst"))), 0u) << "no contacts: an empty list";
}

TEST_F(contact_store_test, duplicate_test_is_exact)
{
    struct row {
        const char* typed;
        uint32_t line;
    };
    const row rows[] = {
        {"Acme", 2}, {"ACME", 0},    {"Able", 1},  {"Cole", 3},
        {"Acm", 0},  {"Acme Co", 0}, {" Acme", 0},
    };
    write_family({"Able", "Acme", "Cole"});
    list_companies();
    for (const row& r : rows) {
        SCOPED_TRACE(r.typed);
        help_scr = 12;
        put_text(record.company, sizeof record.company, r.typed);
        EXPECT_EQ(check_duplicate(), r.line);
        EXPECT_EQ(help_scr, r.line != 0 ? 23 : 12);
    }
}

TEST_F(contact_store_test, copy_replaces_the_whole_target)
{
    struct row {
        const char* name;
        bool source_exists;
        std::string source;
        std::string target;  // before the copy
    };
    std::string big(300 * 1024 + 7, '\0');
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7 % 251);
    const row rows[] = {
        {"shorter over longer", true, "new", "the old, longer content"},
        {"empty source", true, "", "old"},
        {"missing source", false, "", "old"},
        {"many blocks", true, big, ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        fs::remove(drive.path(data("from.dat")));
        if (r.source_exists)
            drive.write(data("from.dat"), r.source);
        drive.write(data("to.dat"), r.target);
        copy_file("c:\\quillmar\\data\\from.dat", "c:\\quillmar\\data\\to.dat");
        EXPECT_EQ(drive.read(data("to.dat")), r.source);
    }
    copy_file("c:\\quillmar\\data\\to.dat", "c:\\quillmar\\data\\created.dat");
    EXPECT_EQ(drive.read(data("created.dat")), big);
}

// Names of a large family in the same order by bytes and upper-cased.
std::string firm(uint32_t n, const std::string& suffix = "")
{
    char text[32];
    std::snprintf(text, sizeof text, "FIRM %06u", n);
    return text + suffix;
}

TEST_F(contact_store_test, large_families_work_at_the_front_middle_and_end)
{
    struct row {
        uint32_t size;
        uint32_t middle;  // a record past 64 KiB; in the large family past record 65,535 too
    };
    const row rows[] = {{200, 160}, {70000, 66000}};
    for (const row& r : rows) {
        SCOPED_TRACE(std::to_string(r.size) + " contacts");
        names family_names;
        for (uint32_t n = 1; n <= r.size; ++n)
            family_names.push_back(firm(n));
        write_family(family_names);
        ASSERT_EQ(total, r.size);
        names expected = family_names;

        for (uint32_t n : {1u, 152u, 153u, r.middle, r.size}) {
            load_record(n);
            EXPECT_EQ(bytes_of(record), bytes_of(contact(expected[n - 1]))) << "record " << n;
        }
        list_companies();
        const std::string list = drive.read(data("contacts.lst"));
        ASSERT_EQ(list.size(), r.size * 52u);
        EXPECT_EQ(list.substr((r.middle - 1) * 52u, 52), list_line(expected[r.middle - 1]));
        put_text(record.company, sizeof record.company, expected[r.middle - 1]);
        EXPECT_EQ(check_duplicate(), r.middle);

        // Insertions: front, just after the middle record, end.
        const std::pair<std::string, uint32_t> inserts[] = {
            {firm(0), 1}, {firm(r.middle, "A"), r.middle + 2}, {firm(999999), r.size + 3}};
        for (const auto& [name, place] : inserts) {
            SCOPED_TRACE("inserting " + name);
            record = contact(name);
            ASSERT_TRUE(save_record());
            ++total;
            expected.insert(expected.begin() + (place - 1), name);
            EXPECT_EQ(current, place);
            expect_family(expected);
        }

        // Renames: the first to the end, the last to the front, the middle one a little later.
        struct rename {
            uint32_t from;
            std::string to;
            uint32_t place;
        };
        const uint32_t count = total;
        const rename renames[] = {
            {1, firm(999999, "Z"), count},
            {count, firm(0, "A"), 1},
            {r.middle + 1, firm(r.middle + 5, "B"), r.middle + 7},
        };
        for (const rename& m : renames) {
            SCOPED_TRACE("renaming record " + std::to_string(m.from) + " " + m.to);
            current = m.from;
            load_record(current);
            std::string old = trimmed(record.company);
            put_text(record.company, sizeof record.company, m.to);
            ASSERT_TRUE(move_record());
            EXPECT_EQ(current, m.place);
            expected.erase(expected.begin() + (m.from - 1));
            expected.insert(expected.begin() + (m.place - 1), m.to);
            expect_family(expected, {m.to, old});
            // Keep the model in the plain form: the moved record gets its own fields back.
            current = m.place;
            record = contact(m.to);
            ASSERT_TRUE(rewrite_record());
        }

        // Deletions: front, middle, end.
        const uint32_t last_after_two = total - 2;
        for (uint32_t n : {1u, r.middle, last_after_two}) {
            SCOPED_TRACE("deleting record " + std::to_string(n));
            current = n;
            ASSERT_TRUE(delete_record());
            expected.erase(expected.begin() + (n - 1));
            EXPECT_EQ(total, expected.size());
            expect_family(expected);
        }
        EXPECT_EQ(current, total) << "the last record was deleted last";
    }
}

// Record 2 is damaged: a company with a line feed, a carriage return, bytes above 127 and a NUL
// inside it, and no field terminators at all. A partial record follows the last whole one.
std::string damaged_record()
{
    std::string bytes = bytes_of(contact("Bz"));
    const char company[] = "Bz\n\r\xfe\x81 mid\0after";
    std::memcpy(bytes.data(), company, sizeof company - 1);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\0')
            bytes[i] = static_cast<char>(0x80 + i % 100);
    bytes[10] = '\0';
    return bytes;
}

TEST_F(contact_store_test, a_damaged_file_reads_and_changes_without_losing_its_tail)
{
    const std::string tail = "\x01\x02partial record\n\r\0\xff";
    drive.write(data("contacts.dat"),
                bytes_of(contact("Able")) + damaged_record() + bytes_of(contact("Cole")) + tail);
    total = find_total();
    ASSERT_EQ(total, 3u);
    ASSERT_EQ(new_data_file, 0);

    load_record(2);
    const std::size_t ends[] = {49, 99, 121, 124, 135, 150, 200, 215, 230, 243, 256, 269, 282, 430};
    for (std::size_t end : ends)
        EXPECT_EQ(reinterpret_cast<const char*>(&record)[end], '\0') << "field ending at " << end;

    list_companies();
    const std::string list = drive.read(data("contacts.lst"));
    ASSERT_EQ(list.size(), 3u * 52);
    EXPECT_EQ(list.substr(0, 52), list_line("Able"));
    EXPECT_EQ(list.substr(52 + 49, 3), "\r\r\n") << "the damaged name keeps its line 52 bytes long";
    EXPECT_EQ(list.substr(104, 52), list_line("Cole"));
    put_text(record.company, sizeof record.company, "Cole");
    EXPECT_EQ(check_duplicate(), 3u) << "line feeds inside a name do not add lines";

    record = contact("Baker");
    ASSERT_TRUE(save_record());
    ++total;
    EXPECT_EQ(current, 2u);
    const std::string file = drive.read(data("contacts.dat"));
    ASSERT_EQ(file.size(), 4 * sizeof(profile) + tail.size());
    EXPECT_EQ(file.substr(sizeof(profile), sizeof(profile)), bytes_of(contact("Baker")));
    EXPECT_EQ(file.substr(2 * sizeof(profile), sizeof(profile)), damaged_record());
    EXPECT_EQ(file.substr(4 * sizeof(profile)), tail);

    record = contact("Zeta");
    ASSERT_TRUE(save_record()) << "at the end, before the partial record";
    ++total;
    EXPECT_EQ(current, 5u);

    current = 1;
    load_record(1);
    put_text(record.company, sizeof record.company, "Zulu");
    ASSERT_TRUE(move_record());
    EXPECT_EQ(current, 5u);
    current = 2;
    ASSERT_TRUE(delete_record());
    expect_family({"Baker", "Cole", "Zeta", "Zulu"}, {"Zulu", "Able"}, tail);
}

TEST_F(contact_store_test, a_file_shorter_than_one_record_gets_its_first_contact_before_the_bytes)
{
    drive.write(data("contacts.dat"), std::string("leftover\0bytes", 14));
    total = find_total();
    ASSERT_EQ(new_data_file, 1);
    record = contact("Able");
    ASSERT_TRUE(save_record());
    ++total;
    expect_family({"Able"}, {}, std::string("leftover\0bytes", 14));
    list_companies();
    EXPECT_EQ(drive.read(data("contacts.lst")), list_line("Able"));
}

// Every change of a family whose files this user may only read is refused through the FILE
// ERROR window (the old program went on as if it had saved), and the files stay as they were.
TEST_F(contact_store_test, every_change_of_a_read_only_family_is_a_file_error)
{
    struct row {
        const char* what;
        bool (*change)();
    };
    const row rows[] = {
        {"adding at the end",
         [] {
             record = contact("Zeta");
             return save_record();
         }},
        {"adding at the front",
         [] {
             record = contact("Aaron");
             return save_record();
         }},
        {"editing in place",
         [] {
             load_record(1);
             return rewrite_record();
         }},
        {"renaming",
         [] {
             load_record(1);
             put_text(record.company, sizeof record.company, "Zulu");
             return move_record();
         }},
        {"deleting", [] { return delete_record(); }},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        write_family({"Bell", "Cole"});
        list_companies();
        const std::string before = drive.read(data("contacts.dat"));
        hand_over(drive.path(""));
        for (const char* name : {"contacts.dat", "contacts.lst"})
            fs::permissions(drive.path(data(name)), fs::perms::owner_read);
        fs::permissions(drive.path("quillmar/data"), fs::perms::owner_read | fs::perms::owner_exec);
        RUN_AS_ORDINARY_USER([&] {
            install_fault_handler(ignore_fault);
            faults_asked = 0;
            current = 1;
            EXPECT_FALSE(r.change());
            EXPECT_GT(faults_asked, 0);
        });
        fs::permissions(drive.path("quillmar/data"), fs::perms::owner_all);
        for (const char* name : {"contacts.dat", "contacts.lst"})
            fs::permissions(drive.path(data(name)), fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(drive.read(data("contacts.dat")), before);
    }
}

// A company list left stale by a rebuild that failed is never trusted: an insertion is refused
// through the FILE ERROR window instead of placed by it, and the duplicate test asks the contact
// file itself.
TEST_F(contact_store_test, a_list_that_cannot_be_rebuilt_is_not_trusted)
{
    write_family({"Bell", "Cole"});
    drive.write(data("contacts.lst"), list_line("Zeta"));  // from another state of the family
    hand_over(drive.path(""));
    fs::permissions(drive.path(data("contacts.lst")), fs::perms::owner_read);
    RUN_AS_ORDINARY_USER([&] {
        install_fault_handler(ignore_fault);
        record = contact("Dunn");
        EXPECT_FALSE(save_record());
        EXPECT_GT(faults_asked, 0) << "the failed rebuild is a FILE ERROR";
        record = contact("Cole");
        EXPECT_EQ(check_duplicate(), 2u);
        record = contact("Zeta");
        EXPECT_EQ(check_duplicate(), 0u);
    });
    expect_family({"Bell", "Cole"});
}

// A family the user keeps private stays private: the backup and the list made from it get the
// contact file's mode, and so does the contact file after an insertion.
TEST_F(contact_store_test, files_made_from_a_private_contact_file_are_private_too)
{
    write_family({"Bell", "Cole"});
    fs::permissions(drive.path(data("contacts.dat")),
                    fs::perms::owner_read | fs::perms::owner_write);
    record = contact("Able");
    ASSERT_TRUE(save_record());
    ++total;
    main_menu_pass();
    for (const char* name : {"contacts.dat", "contacts.bkc", "contacts.lst"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(fs::status(drive.path(data(name))).permissions(),
                  fs::perms::owner_read | fs::perms::owner_write);
    }
}

// The list, the backup and the rename journal are the program's own files: a symlink planted at
// one of their names (by anyone who may write the data directory) is replaced by the file, never
// written through, so no file elsewhere is emptied or overwritten.
TEST_F(contact_store_test, files_of_its_own_are_never_written_through_a_planted_symlink)
{
    struct row {
        const char* name;
        names family;  // empty: a family without contacts yet
        void (*change)();
    };
    const row rows[] = {
        {"contacts.lst", {"Bell", "Cole"}, [] { list_companies(); }},
        {"contacts.lst", {}, [] { list_companies(); }},
        {"contacts.bkc", {"Bell", "Cole"}, [] { main_menu_pass(); }},
        {"contacts.jnl",
         {"Bell", "Cole"},
         [] {
             current = 1;
             load_record(1);
             put_text(record.company, sizeof record.company, "Zeta");
             move_record();
         }},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.name) + (r.family.empty() ? ", no contacts" : ""));
        reset_state();
        std::strcpy(family, "contacts");
        make_file_names();
        fs::remove(drive.path(data("contacts.dat")));
        if (!r.family.empty())
            write_family(r.family);
        else
            total = find_total();
        const fs::path planted = drive.path(data(r.name));
        fs::remove(planted);
        drive.write("elsewhere", "keep");
        fs::create_symlink(drive.path("elsewhere"), planted);
        r.change();
        EXPECT_EQ(drive.read("elsewhere"), "keep");
        EXPECT_FALSE(fs::is_symlink(planted));
        fs::remove(planted);
    }
}

// In a data directory shared by several users, the list and the scratch file may have been made by
// another one and be closed to this user, while the contact file and the directory are open to
// them. Both are the program's own files and are made afresh, instead of a FILE ERROR at every
// return to the main menu and every change refused for want of a list.
TEST_F(contact_store_test, a_list_and_scratch_file_of_another_user_are_made_afresh)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "files of another user can only be set up as root";
    write_family({"Bell", "Cole"});
    drive.write(data("contacts.lst"), list_line("Zeta"));
    drive.write(data("temp.tmp"), "old");
    hand_over(drive.path(""));
    for (const char* name : {"contacts.lst", "temp.tmp"})
        ASSERT_EQ(chown(drive.path(data(name)).c_str(), 0, 0), 0);
    RUN_AS_ORDINARY_USER([&] {
        install_fault_handler(ignore_fault);
        faults_asked = 0;
        EXPECT_TRUE(list_companies());
        record = contact("Dunn");
        EXPECT_TRUE(save_record());
        ++total;
        current = 1;
        EXPECT_TRUE(delete_record());
        EXPECT_EQ(faults_asked, 0);
    });
    expect_family({"Cole", "Dunn"});
    EXPECT_EQ(drive.read(data("contacts.lst")), list_line("Cole") + list_line("Dunn"))
        << "rebuilt, and kept by the changes";
    EXPECT_EQ(drive.read(data("temp.tmp")), "");
}

// A contact file made private after its backup and list were written: the next refresh makes them
// private too, instead of keeping the old bits that let others read the copy of every contact.
TEST_F(contact_store_test, a_backup_and_list_follow_a_contact_file_made_private_later)
{
    write_family({"Bell", "Cole"});
    main_menu_pass();
    const fs::perms everyone_reads = fs::perms::owner_read | fs::perms::owner_write |
                                     fs::perms::group_read | fs::perms::others_read;
    for (const char* name : {"contacts.bkc", "contacts.lst"})
        fs::permissions(drive.path(data(name)), everyone_reads);
    fs::permissions(drive.path(data("contacts.dat")),
                    fs::perms::owner_read | fs::perms::owner_write);
    main_menu_pass();
    for (const char* name : {"contacts.bkc", "contacts.lst"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(fs::status(drive.path(data(name))).permissions(),
                  fs::perms::owner_read | fs::perms::owner_write);
    }
    EXPECT_EQ(drive.read(data("contacts.bkc")), drive.read(data("contacts.dat")));
}

// A list planted by another user, open to everyone, in a directory they share: rebuilding it does
// not write the company names of a private family into that user's file; the list is made afresh,
// this user's, as private as the contact file.
TEST_F(contact_store_test, a_list_planted_by_another_user_is_not_written_into)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "files of another user can only be set up as root";
    write_family({"Bell", "Cole"});
    fs::permissions(drive.path(data("contacts.dat")),
                    fs::perms::owner_read | fs::perms::owner_write);
    const fs::path list = drive.path(data("contacts.lst"));
    drive.write(data("contacts.lst"), "");
    ASSERT_EQ(chown(list.c_str(), nobody_id, nobody_id), 0);
    fs::permissions(list, fs::perms::all);
    ASSERT_TRUE(list_companies());
    struct stat made {};
    ASSERT_EQ(stat(list.c_str(), &made), 0);
    EXPECT_EQ(made.st_uid, 0u);
    EXPECT_EQ(fs::status(list).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(drive.read(data("contacts.lst")), list_line("Bell") + list_line("Cole"));
}

// A contact file this user cannot read (write permission alone) gives no backup of nothing: the
// backup of the family as it was stays, instead of an empty file renamed over it.
TEST_F(contact_store_test, an_unreadable_contact_file_leaves_its_backup_whole)
{
    write_family({"Bell", "Cole"});
    const std::string family_bytes = drive.read(data("contacts.dat"));
    drive.write(data("contacts.bkc"), family_bytes);
    hand_over(drive.path(""));
    fs::permissions(drive.path(data("contacts.dat")), fs::perms::owner_write);
    RUN_AS_ORDINARY_USER([&] {
        install_fault_handler(ignore_fault);
        main_menu_pass();
    });
    fs::permissions(drive.path(data("contacts.dat")), fs::perms::owner_all);
    EXPECT_EQ(drive.read(data("contacts.bkc")), family_bytes);
}
}  // namespace

// The sync state file: what is written is read back byte for byte, a damaged file is an error
// that says where, and the file is this user's alone.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "quilport/sync_state.h"
#include "tests/unit/port_fixture.h"

namespace fs = std::filesystem;
using namespace port_test;

namespace {
sync_state sample_state()
{
    sync_state state;
    state.contacts_token = "http://radicale.example/sync/1 2";  // a blank, escaped
    profile acme = record({{f_company, "ACME"}, {f_notes, "caf\x82 100%"}});
    state.contacts.push_back({"/ab/acme one.vcf", "\"etag-1%\"", "urn:uuid:1", acme});
    state.contacts.push_back({"-", "", "-", record({{f_company, "-"}})});  // the empty-field mark
    e ev;
    std::memset(&ev, ' ', sizeof ev);
    std::memcpy(ev.date, "01/02/26 Fri", 12);
    terminate_strings(ev);
    state.events.push_back({"/cal/x.ics", "W/\"7\"", "x@quillmar", ev});
    return state;
}

template <typename Record>
bool same_items(const std::vector<synced_item<Record>>& a,
                const std::vector<synced_item<Record>>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].href != b[i].href || a[i].etag != b[i].etag || a[i].uid != b[i].uid ||
            std::memcmp(&a[i].rec, &b[i].rec, sizeof a[i].rec) != 0)
            return false;
    return true;
}
}  // namespace

TEST(sync_state_file, reads_back_what_it_wrote)
{
    for (const sync_state& state : {sync_state{}, sample_state()}) {
        std::string text = sync_state_text(state);
        SCOPED_TRACE(text);
        sync_state back;
        std::string why;
        ASSERT_TRUE(parse_sync_state(text, back, why)) << why;
        EXPECT_EQ(back.contacts_token, state.contacts_token);
        EXPECT_EQ(back.events_token, state.events_token);
        EXPECT_TRUE(same_items(back.contacts, state.contacts));
        EXPECT_TRUE(same_items(back.events, state.events));
        EXPECT_EQ(sync_state_text(back), text);
    }
}

TEST(sync_state_file, a_damaged_file_says_what_and_where)
{
    const std::string good = sync_state_text(sample_state());
    const std::string contact_line = good.substr(
        good.find("contact "), good.find('\n', good.find("contact ")) - good.find("contact ") + 1);
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        return text.replace(text.find(from), from.size(), to);
    };
    const struct {
        const char* name;
        std::string text;
        std::string why;
    } cases[] = {
        {"empty", "", "line 0: the file is empty"},
        {"not ours", "BEGIN:VCARD\n", "line 1: not a sync state file"},
        {"a later version", replaced("SYNC 1", "SYNC 2"), "line 1: format version 2, not 1"},
        {"cut short", good.substr(0, good.find("event ")), "line 5: the file is cut short"},
        {"cut inside a line", good.substr(0, good.size() - 3), "line 7: the last line does not"},
        {"an item lost", replaced(contact_line, ""), "line 6: it ends after 2 items, but says 3"},
        {"a record cut", replaced("00\n", "\n"), "line 4: a record that is not 862"},
        {"a record not hex", replaced("00\n", "zz\n"), "line 4: a record"},
        {"a word too many", replaced("urn:uuid:1 ", "urn:uuid:1 x "), "line 4: an item line has 6"},
        {"a bad escape", replaced("acme%20one", "acme%2"), "line 4: a bad escape"},
        {"no href", replaced("/ab/acme%20one.vcf", "-"), "line 4: an item without its href"},
        {"an unknown line", replaced("events-token", "tokens"), "line 3: an unknown line"},
        {"lines after the end", good + "contact x\n", "line 8: lines after the end line"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sync_state state = sample_state();
        std::string why;
        EXPECT_FALSE(parse_sync_state(c.text, state, why));
        EXPECT_EQ(why.substr(0, c.why.size()), c.why) << why;
        EXPECT_TRUE(state.contacts.empty() && state.events.empty() && state.contacts_token.empty());
    }
}

class sync_state_on_disk : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/quilport-sync-XXXXXX";
        root = mkdtemp(pattern);
        name = (root / "clients.syn").string();
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path root;
    std::string name;
};

TEST_F(sync_state_on_disk, a_family_never_synced_has_the_empty_state)
{
    sync_state state = sample_state();
    std::string why;
    EXPECT_TRUE(read_sync_state(name, state, why)) << why;
    EXPECT_TRUE(state.contacts.empty() && state.events.empty());
}

TEST_F(sync_state_on_disk, is_written_private_and_read_back)
{
    ASSERT_TRUE(write_sync_state(name, sample_state()));
    struct stat st {};
    ASSERT_EQ(stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    sync_state back;
    std::string why;
    ASSERT_TRUE(read_sync_state(name, back, why)) << why;
    EXPECT_TRUE(same_items(back.contacts, sample_state().contacts));
}

TEST_F(sync_state_on_disk, a_damaged_or_unreadable_file_is_an_error_naming_it)
{
    std::ofstream(name) << "QUILLMAR SYNC 1\n";
    fs::create_directory(root / "dir.syn");
    for (const std::string& file : {name, (root / "dir.syn").string()}) {
        SCOPED_TRACE(file);
        sync_state state;
        std::string why;
        EXPECT_FALSE(read_sync_state(file, state, why));
        EXPECT_NE(why.find(file), std::string::npos) << why;
    }
}

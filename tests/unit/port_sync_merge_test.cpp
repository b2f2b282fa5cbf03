// The three-way merge, one row per rule: the family now, the state last synced and what the
// server says changed, and every change it makes on each side with the state it leaves.
#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

#include "core/text.h"
#include "quilport/content_lines.h"
#include "quilport/sync_merge.h"
#include "tests/unit/port_fixture.h"

using namespace port_test;
using lines = std::vector<std::string>;

namespace {
const merge_options options{"id\0CLIENTS"};

profile contact(const std::string& company, const std::string& phone)
{
    return record({{f_company, company}, {f_phone, phone}});
}

e event(const std::string& date, const std::string& company, const std::string& comment)
{
    e ev;
    std::memset(&ev, ' ', sizeof ev);
    std::memcpy(ev.date, date.data(), date.size());
    std::memcpy(ev.company, company.data(), company.size());
    std::memcpy(ev.comment, comment.data(), comment.size());
    terminate_strings(ev);
    return ev;
}

std::string shown(const profile& rec) { return text(rec, f_company) + "|" + text(rec, f_phone); }
std::string shown(const e& ev)
{
    return field_text(ev.date, 8) + "|" + field_text(ev.company, 49) + "|" +
           field_text(ev.comment, 58);
}

// Hrefs and UIDs made for new items are hashes: shown as "new" where the test cannot know them.
std::string href(const std::string& h)
{
    return h.ends_with(".vcf") || h.ends_with(".ics") ? (h.size() > 20 ? "new" : h) : h;
}

template <typename Record>
lines described(const merge_result<Record>& r)
{
    lines out;
    for (const auto& rec : r.local_adds)
        out.push_back("here add " + shown(rec));
    for (const auto& u : r.local_updates)
        out.push_back("here update " + shown(u.old_rec) + " -> " + shown(u.new_rec));
    for (const auto& rec : r.local_deletes)
        out.push_back("here delete " + shown(rec));
    for (const auto& p : r.puts)
        out.push_back("put " + href(p.href) +
                      (p.if_match.empty() ? " new " : " if " + p.if_match + " ") + shown(p.rec));
    for (const auto& d : r.deletes)
        out.push_back("delete " + d.href + " if " + d.if_match);
    for (const auto& s : r.state)
        out.push_back("state " + href(s.href) + " " + (s.etag.empty() ? "-" : s.etag) + " " +
                      shown(s.rec));
    for (const auto& text : r.reports)
        out.push_back("report " + text);
    std::sort(out.begin(), out.end());
    return out;
}

template <typename Record>
synced_item<Record> was(const std::string& href, const std::string& etag, const Record& rec)
{
    return {href, etag, "uid-" + href, rec};
}
template <typename Record>
server_item<Record> now(const std::string& href, const std::string& etag, const Record& rec)
{
    server_item<Record> item;
    static_cast<synced_item<Record>&>(item) = was(href, etag, rec);
    return item;
}
server_item<profile> gone(const std::string& href)
{
    server_item<profile> item = now(href, "", contact("", ""));
    item.deleted = true;
    return item;
}

const profile acme1 = contact("ACME", "555-0001"), acme2 = contact("ACME", "555-0002"),
              acme3 = contact("ACME", "555-0003"), beta1 = contact("BETA", "555-0001");
}  // namespace

TEST(sync_merge, contacts_one_row_per_rule)
{
    const profile marked_taken = contact("ACME (from server)", "555-0009");
    const std::string long_name(49, 'L');
    const profile long1 = contact(long_name, "1"), long2 = contact(long_name, "2"),
                  long3 = contact(long_name, "3");
    server_item<profile> by_export_uid = now("x.vcf", "e", acme2);
    by_export_uid.uid = "urn:uuid:" + stable_uid(options.uid_key + '\0' + "ACME");
    server_item<profile> same_by_uid = by_export_uid;
    same_by_uid.rec = acme1;
    const struct {
        const char* name;
        std::vector<profile> local;
        std::vector<synced_item<profile>> state;
        std::vector<server_item<profile>> server;
        lines expected;
    } cases[] = {
        {"unchanged on both sides",
         {acme1},
         {was("a.vcf", "1", acme1)},
         {},
         {"state a.vcf 1 ACME|555-0001"}},
        {"the server names it with its old ETag",
         {acme1},
         {was("a.vcf", "1", acme1)},
         {now("a.vcf", "1", acme1)},
         {"state a.vcf 1 ACME|555-0001"}},
        {"changed here",
         {acme2},
         {was("a.vcf", "1", acme1)},
         {},
         {"put a.vcf if 1 ACME|555-0002", "state a.vcf - ACME|555-0002"}},
        {"changed on the server",
         {acme1},
         {was("a.vcf", "1", acme1)},
         {now("a.vcf", "2", acme2)},
         {"here update ACME|555-0001 -> ACME|555-0002", "state a.vcf 2 ACME|555-0002"}},
        {"changed alike on both sides",
         {acme2},
         {was("a.vcf", "1", acme1)},
         {now("a.vcf", "2", acme2)},
         {"state a.vcf 2 ACME|555-0002"}},
        {"changed differently: both kept",
         {acme2},
         {was("a.vcf", "1", acme1)},
         {now("a.vcf", "2", acme3)},
         {"here add ACME (from server)|555-0003", "put new new ACME|555-0002",
          "report ACME: changed here and on the server: both kept, the server's as \"ACME (from "
          "server)\"",
          "state a.vcf 2 ACME (from server)|555-0003", "state new - ACME|555-0002"}},
        {"both kept, the marked company taken",
         {acme2, marked_taken},
         {was("a.vcf", "1", acme1), was("m.vcf", "1", marked_taken)},
         {now("a.vcf", "2", acme3)},
         {"here add ACME (from server 2)|555-0003", "put new new ACME|555-0002",
          "report ACME: changed here and on the server: both kept, the server's as \"ACME (from "
          "server 2)\"",
          "state a.vcf 2 ACME (from server 2)|555-0003",
          "state m.vcf 1 ACME (from server)|555-0009", "state new - ACME|555-0002"}},
        {"both kept, a long company cut for the mark",
         {long2},
         {was("l.vcf", "1", long1)},
         {now("l.vcf", "2", long3)},
         {"here add " + std::string(35, 'L') + " (from server)|3",
          "put new new " + long_name + "|2",
          "report " + long_name +
              ": changed here and on the server: both kept, the server's as \"" +
              std::string(35, 'L') + " (from server)\"",
          "state l.vcf 2 " + std::string(35, 'L') + " (from server)|3",
          "state new - " + long_name + "|2"}},
        {"deleted here, unchanged there",
         {},
         {was("a.vcf", "1", acme1)},
         {},
         {"delete a.vcf if 1"}},
        {"deleted there, unchanged here",
         {acme1},
         {was("a.vcf", "1", acme1)},
         {gone("a.vcf")},
         {"here delete ACME|555-0001"}},
        {"deleted on both sides", {}, {was("a.vcf", "1", acme1)}, {gone("a.vcf")}, {}},
        {"deleted here, changed there: the change wins",
         {},
         {was("a.vcf", "1", acme1)},
         {now("a.vcf", "2", acme2)},
         {"here add ACME|555-0002",
          "report ACME: deleted here and changed on the server: brought back",
          "state a.vcf 2 ACME|555-0002"}},
        {"deleted there, changed here: the change wins",
         {acme2},
         {was("a.vcf", "1", acme1)},
         {gone("a.vcf")},
         {"put a.vcf new ACME|555-0002",
          "report ACME: deleted on the server and changed here: kept, sent again",
          "state a.vcf - ACME|555-0002"}},
        {"renamed here: an update",
         {beta1},
         {was("a.vcf", "1", acme1)},
         {},
         {"put a.vcf if 1 BETA|555-0001", "state a.vcf - BETA|555-0001"}},
        {"an edit keeps its contact, a rename beside it is found",
         {beta1, acme3},
         {was("a.vcf", "1", acme1), was("c.vcf", "1", contact("CORE", "555-0001"))},
         {},
         {"put a.vcf if 1 ACME|555-0003", "put c.vcf if 1 BETA|555-0001",
          "state a.vcf - ACME|555-0003", "state c.vcf - BETA|555-0001"}},
        {"new here", {acme1}, {}, {}, {"put new new ACME|555-0001", "state new - ACME|555-0001"}},
        {"new on the server",
         {},
         {},
         {now("a.vcf", "1", acme1)},
         {"here add ACME|555-0001", "state a.vcf 1 ACME|555-0001"}},
        {"new on the server, its company taken here",
         {acme1},
         {},
         {now("z.vcf", "1", acme2)},
         {"here add ACME (from server)|555-0002", "put new new ACME|555-0001",
          "report ACME: changed here and on the server: both kept, the server's as \"ACME (from "
          "server)\"",
          "state new - ACME|555-0001", "state z.vcf 1 ACME (from server)|555-0002"}},
        {"a server item with the export's UID, the same",
         {acme1},
         {},
         {same_by_uid},
         {"state x.vcf e ACME|555-0001"}},
        {"a server item gone that was never synced", {}, {}, {gone("q.vcf")}, {}},
        // A run stopped after it sent the local side of a conflict, and one stopped after it
        // wrote the family too: the next run finds both on the server and makes no copies.
        {"a conflict redone after its local contact was sent",
         {acme2},
         {was("a.vcf", "1", acme1)},
         {now("a.vcf", "2", acme3), now("n.vcf", "n", acme2)},
         {"here add ACME (from server)|555-0003",
          "report ACME: deleted here and changed on the server: brought back, the server's as "
          "\"ACME (from server)\"",
          "state a.vcf 2 ACME (from server)|555-0003", "state n.vcf n ACME|555-0002"}},
        {"a conflict redone after the family was written",
         {acme2, contact("ACME (from server)", "555-0003")},
         {was("a.vcf", "1", acme1)},
         {now("a.vcf", "2", acme3), now("n.vcf", "n", acme2)},
         {"state a.vcf 2 ACME (from server)|555-0003", "state n.vcf n ACME|555-0002"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lines expected = c.expected;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(described(merge_contacts(c.local, c.state, c.server, options)), expected);
    }
}

TEST(sync_merge, a_kept_conflict_never_gives_the_server_two_items_of_one_uid)
{
    const std::string export_uid = "urn:uuid:" + stable_uid(options.uid_key + '\0' + "ACME");
    std::vector<synced_item<profile>> state{{"a.vcf", "1", export_uid, acme1}};
    server_item<profile> theirs = now("a.vcf", "2", acme3);
    theirs.uid = export_uid;
    merge_result<profile> r = merge_contacts({acme2}, state, {theirs}, options);
    ASSERT_EQ(r.puts.size(), 1u);
    EXPECT_NE(r.puts[0].uid, export_uid);
    EXPECT_NE(r.puts[0].href, "a.vcf");
}

TEST(sync_merge, events_one_row_per_rule)
{
    const e call = event("01/02/26", "ACME", "Call"), visit = event("01/02/26", "ACME", "Visit"),
            moved = event("01/09/26", "ACME", "Call"), renamed = event("01/02/26", "BETA", "Call");
    server_item<e> deleted = now("c.ics", "", call);
    deleted.deleted = true;
    const struct {
        const char* name;
        std::vector<e> local;
        std::vector<synced_item<e>> state;
        std::vector<server_item<e>> server;
        lines expected;
    } cases[] = {
        {"comment changed here",
         {visit},
         {was("c.ics", "1", call)},
         {},
         {"put c.ics if 1 01/02/26|ACME|Visit", "state c.ics - 01/02/26|ACME|Visit"}},
        {"its company renamed here",
         {renamed},
         {was("c.ics", "1", call)},
         {},
         {"put c.ics if 1 01/02/26|BETA|Call", "state c.ics - 01/02/26|BETA|Call"}},
        {"moved on the server",
         {call},
         {was("c.ics", "1", call)},
         {now("c.ics", "2", moved)},
         {"here update 01/02/26|ACME|Call -> 01/09/26|ACME|Call",
          "state c.ics 2 01/09/26|ACME|Call"}},
        {"changed differently: both kept",
         {visit},
         {was("c.ics", "1", call)},
         {now("c.ics", "2", moved)},
         {"here add 01/09/26|ACME|Call", "put new new 01/02/26|ACME|Visit",
          "report event 01/02/26 ACME: Visit: changed here and on the server: both kept",
          "state c.ics 2 01/09/26|ACME|Call", "state new - 01/02/26|ACME|Visit"}},
        {"completed or deleted on the server",
         {call},
         {was("c.ics", "1", call)},
         {deleted},
         {"here delete 01/02/26|ACME|Call"}},
        {"added on a phone",
         {},
         {},
         {now("p.ics", "1", visit)},
         {"here add 01/02/26|ACME|Visit", "state p.ics 1 01/02/26|ACME|Visit"}},
        {"two identical events here, new",
         {call, call},
         {},
         {},
         {"put new new 01/02/26|ACME|Call", "put new new 01/02/26|ACME|Call",
          "state new - 01/02/26|ACME|Call", "state new - 01/02/26|ACME|Call"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lines expected = c.expected;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(described(merge_events(c.local, c.state, c.server, options)), expected);
    }
}

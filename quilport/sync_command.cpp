// quilport.exe sync: the server side first, then the family's files, then the sync state. A
// run stopped anywhere leaves the state of the last whole run, and the next run finds what the
// stopped one did: an item it sent is on the server as the family has it (the same, so only
// remembered), an item it deleted is gone on both sides.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "core/company_order.h"
#include "core/text.h"
#include "quilport/commands.h"
#include "quilport/dav_client.h"
#include "quilport/event_import.h"
#include "quilport/import_merge.h"
#include "quilport/installation_id.h"
#include "quilport/messages.h"
#include "quilport/sync_items.h"
#include "quilport/sync_merge.h"
#include "quilport/sync_state.h"
#include "platform/files.h"

namespace {
constexpr int in_sync = 0, something_reported = 1, failed = 2;

int fail(const std::string& message)
{
    say_error(message + "; nothing was changed here");
    return failed;
}

template <typename Record>
bool same(const Record& a, const Record& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A contact read from a card, or why it stays on the server alone.
struct card_reader {
    bool operator()(const dav_item& item, profile& rec, std::string& uid, bool& gone,
                    std::vector<std::string>& problems) const
    {
        gone = false;
        if (!card_contact(item.data, rec, uid, problems))
            return false;
        // A card without a name gives no contact: it is left on the server, never deleted.
        if (field_text(rec.company, company_chars).empty()) {
            problems = {"it has neither ORG nor FN: left on the server"};
            return false;
        }
        return true;
    }
};

struct event_reader {
    const company_index& companies;
    bool operator()(const dav_item& item, e& rec, std::string& uid, bool& done,
                    std::vector<std::string>& problems) const
    {
        return calendar_event(item.data, companies, rec, uid, done, problems);
    }
};

// What the server says changed since `token`, as the merge takes it: an item listed with the
// ETag the state holds is unchanged and not fetched.
template <typename Record, typename Reader>
bool server_changes(dav_client& client, const std::vector<synced_item<Record>>& state,
                    const std::string& token, const Reader& read,
                    std::vector<server_item<Record>>& out, std::string& new_token,
                    std::vector<std::string>& reports)
{
    dav_listing listing;
    if (!client.list_changes(token, listing))
        return false;
    new_token = listing.token;
    std::map<std::string, std::string> known;
    for (const auto& item : state)
        known[item.href] = item.etag;
    std::vector<std::string> wanted;
    std::set<std::string> listed;
    for (const dav_entry& entry : listing.changed) {
        listed.insert(entry.href);
        auto at = known.find(entry.href);
        if (at == known.end() || entry.etag.empty() || at->second != entry.etag)
            wanted.push_back(entry.href);
    }
    auto gone = [&](const std::string& href) {
        server_item<Record> item;
        item.href = href;
        item.deleted = true;
        out.push_back(item);
    };
    for (const std::string& href : listing.gone)
        if (known.count(href))
            gone(href);
    if (listing.whole)
        for (const auto& item : state)
            if (!listed.count(item.href))
                gone(item.href);
    std::vector<dav_item> items;
    if (!client.fetch(wanted, items))
        return false;
    for (const dav_item& item : items) {
        server_item<Record> in;
        bool done = false;
        std::vector<std::string> problems;
        bool taken = read(item, in.rec, in.uid, done, problems);
        if (taken || done) {
            in.href = item.href;
            in.etag = item.etag;
            in.deleted = done;
            if (in.uid.empty())
                in.uid = item.href;
            if (!done || known.count(item.href))
                out.push_back(in);
        }
        for (const std::string& p : problems)
            reports.push_back(item.href + (taken ? " (" + item_name(in.rec) + ")" : "") + ": " + p);
    }
    return true;
}

// The merge names a new item by its file name alone; the server and the state by its path.
template <typename Record>
void place_in_collection(merge_result<Record>& merged, const std::string& path)
{
    auto placed = [&](std::string& href) {
        if (href.find('/') == std::string::npos)
            href = path + href;
    };
    for (auto& put : merged.puts)
        placed(put.href);
    for (auto& item : merged.state)
        placed(item.href);
}

template <typename Record>
std::string name_of(const std::vector<synced_item<Record>>& items, const std::string& href)
{
    for (const auto& item : items)
        if (item.href == href)
            return item_name(item.rec);
    return href;
}

struct written {
    std::map<std::string, std::string> put;  // href -> the ETag the server gave
    std::set<std::string> deleted;
};

// The server's side of the merge. `body` gives the text of a PUT: false on an error (`why`
// says it), or no text when the item cannot go (`why` says why, and it is reported).
template <typename Record, typename Body>
bool send(dav_client& client, merge_result<Record>& merged,
          const std::vector<synced_item<Record>>& base, const Body& body, written& done,
          std::vector<std::string>& reports, std::string& error)
{
    for (const auto& put : merged.puts) {
        std::string text, why;
        const std::string name = item_name(put.rec);
        if (!body(put, text, why)) {
            error = name + ": " + why;
            return false;
        }
        if (text.empty()) {
            reports.push_back(name + ": " + why);
            std::erase_if(merged.state, [&](const auto& item) { return item.href == put.href; });
            continue;
        }
        write_result r = client.put(put.href, text, put.if_match);
        if (r.outcome != write_outcome::done) {
            error = name + (r.outcome == write_outcome::changed_meanwhile
                                ? ": changed on the server during the sync (412); run again"
                                : ": " + client.error());
            return false;
        }
        done.put[put.href] = r.etag;
        for (auto& item : merged.state)
            if (item.href == put.href)
                item.etag = r.etag;
    }
    for (const server_delete& del : merged.deletes) {
        write_outcome r = client.remove(del.href, del.if_match);
        if (r != write_outcome::done) {
            error = name_of(base, del.href) +
                    (r == write_outcome::changed_meanwhile
                         ? ": changed on the server during the sync (412); run again"
                         : ": " + client.error());
            return false;
        }
        done.deleted.insert(del.href);
    }
    return true;
}

// After our own writes the server's token has moved on; the newer one is kept only when every
// change it tells of is one of ours with its ETag known, so another client's change made
// meanwhile is never passed over. Otherwise the next run fetches our own items once more. As
// every request of the run, one that fails fails the run before the family is changed.
bool token_after(dav_client& client, std::string& token, const written& done)
{
    if (token.empty() || (done.put.empty() && done.deleted.empty()))
        return true;
    dav_listing after;
    if (!client.list_changes(token, after))
        return false;
    if (after.whole)
        return true;
    for (const dav_entry& entry : after.changed) {
        auto at = done.put.find(entry.href);
        if (at == done.put.end() || at->second.empty() || at->second != entry.etag)
            return true;
    }
    for (const std::string& href : after.gone)
        if (!done.deleted.count(href))
            return true;
    token = after.token;
    return true;
}

template <typename Record>
void remove_one(std::vector<Record>& records, const Record& rec)
{
    for (auto it = records.begin(); it != records.end(); ++it)
        if (same(*it, rec)) {
            records.erase(it);
            return;
        }
}

// The family's records once the merge's local changes are made, and whether there are any.
template <typename Record>
bool changed_here(const merge_result<Record>& merged, std::vector<Record>& records,
                  std::vector<Record>& arriving)
{
    for (const Record& rec : merged.local_deletes)
        remove_one(records, rec);
    for (const auto& update : merged.local_updates) {
        if (same(update.old_rec, update.new_rec))
            continue;
        remove_one(records, update.old_rec);
        arriving.push_back(update.new_rec);
    }
    arriving.insert(arriving.end(), merged.local_adds.begin(), merged.local_adds.end());
    return !merged.local_deletes.empty() || !arriving.empty();
}

std::vector<profile> new_contacts(const std::vector<profile>& local,
                                  const merge_result<profile>& merged, bool& changed,
                                  std::vector<std::string>& reports)
{
    std::vector<profile> records = local, arriving;
    changed = changed_here(merged, records, arriving);
    if (arriving.empty())
        return records;
    std::deque<prepared_contact> incoming;
    for (const profile& rec : arriving)
        incoming.push_back({0, static_cast<int>(incoming.size()) + 1, rec, {}});
    import_plan plan = plan_import(records, incoming, "the server", "card");
    reports.insert(reports.end(), plan.reports.begin(), plan.reports.end());
    return plan.records;
}

std::vector<e> new_events(const std::vector<e>& local, const merge_result<e>& merged,
                          bool& changed, std::vector<std::string>& reports)
{
    std::vector<e> records = local, arriving;
    changed = changed_here(merged, records, arriving);
    if (arriving.empty())
        return records;
    std::vector<prepared_event> incoming;
    for (const e& rec : arriving)
        incoming.push_back({0, static_cast<int>(incoming.size()) + 1, rec, true, {}});
    event_plan plan = plan_event_import(records, incoming, "the server");
    reports.insert(reports.end(), plan.reports.begin(), plan.reports.end());
    return plan.records;
}

template <typename Record>
void say_plan(const char* side_name, const merge_result<Record>& merged,
              const std::vector<synced_item<Record>>& base)
{
    auto say = [](const std::string& what, const std::string& name) {
        std::printf("Would %s: %s\n", what.c_str(), name.c_str());
    };
    for (const auto& put : merged.puts)
        say(std::string(put.if_match.empty() ? "send new to the " : "update on the ") + side_name,
            item_name(put.rec));
    for (const auto& del : merged.deletes)
        say(std::string("delete on the ") + side_name, name_of(base, del.href));
    for (const auto& rec : merged.local_adds)
        say("add here", item_name(rec));
    for (const auto& update : merged.local_updates)
        if (!same(update.old_rec, update.new_rec))
            say("change here", item_name(update.old_rec) + " -> " + item_name(update.new_rec));
    for (const auto& rec : merged.local_deletes)
        say("delete here", item_name(rec));
}

template <typename Record>
std::string counts(const char* records, const merge_result<Record>& merged)
{
    std::size_t updated = 0;
    for (const auto& update : merged.local_updates)
        updated += !same(update.old_rec, update.new_rec);
    return std::string(records) + ": " + std::to_string(merged.puts.size()) + " sent, " +
           std::to_string(merged.deletes.size()) + " deleted on the server, " +
           std::to_string(merged.local_adds.size()) + " added here, " + std::to_string(updated) +
           " changed here, " + std::to_string(merged.local_deletes.size()) + " deleted here";
}

// Whether two states hold the same, compared item by item: a family of 10,000 makes a state
// text of 10 MB, too much to make twice on a run with nothing to do.
template <typename Record>
bool same_items(const std::vector<synced_item<Record>>& a, const std::vector<synced_item<Record>>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.href == y.href && x.etag == y.etag && x.uid == y.uid && same(x.rec, y.rec);
    });
}

bool same_state(const sync_state& a, const sync_state& b)
{
    return a.contacts_token == b.contacts_token && a.events_token == b.events_token &&
           same_items(a.contacts, b.contacts) && same_items(a.events, b.events);
}

// One collection's part of a run.
template <typename Record>
struct side {
    std::vector<server_item<Record>> server;
    std::string token;
    merge_result<Record> merged;
    written done;
};
}  // namespace

int sync_family(const sync_request& request)
{
    const family_paths& paths = request.paths;
    if (!dos_exists(paths.data_dir))
        return fail("no data directory " + paths.data_dir);
    const dav_options options{request.cacert, request.timeout, isatty(STDIN_FILENO) == 1};
    dav_client cards(request.contacts_url, dav_kind::contacts, options);
    if (!cards.error().empty())
        return fail("--contacts: " + cards.error());
    std::unique_ptr<dav_client> calendar;
    if (!request.events_url.empty()) {
        calendar = std::make_unique<dav_client>(request.events_url, dav_kind::events, options);
        if (!calendar->error().empty())
            return fail("--events: " + calendar->error());
    }
    // Held to the end: no one changes the family between its reading and its writing.
    family_lock lock(paths, !request.dry_run);
    if (!lock.held())
        return fail(lock.why());
    std::vector<profile> contacts;
    std::vector<e> events;
    sync_state state;
    std::string why;
    if (!read_contacts(paths, contacts))
        return fail("cannot read " + paths.contacts());
    if (calendar && !read_events(paths, events))
        return fail("cannot read " + paths.events());
    if (!read_sync_state(paths.sync_state(), state, why))
        return fail(why);
    // The UIDs of new items are made from the data directory's identifier; one made now is
    // kept only once the server is to be written, so a run that fails before changes nothing.
    std::string id = kept_installation_id(paths.data_dir);
    const bool id_is_new = id.empty();
    if (id_is_new)
        id = new_installation_id();
    const merge_options merge{uid_key_of(id, paths.family)};

    std::vector<std::string> reports;
    side<profile> c;
    if (!server_changes(cards, state.contacts, state.contacts_token, card_reader{}, c.server,
                        c.token, reports))
        return fail(cards.error());
    c.merged = merge_contacts(contacts, state.contacts, c.server, merge);
    place_in_collection(c.merged, cards.path());
    bool contacts_changed = false;
    std::vector<profile> contacts_after = new_contacts(contacts, c.merged, contacts_changed, reports);

    side<e> ev;
    bool events_changed = false;
    std::vector<e> events_after = events;
    if (calendar) {
        // Events come in against the contacts as they will be, those the server brought too.
        const company_index companies(contacts_after);
        if (!server_changes(*calendar, state.events, state.events_token, event_reader{companies},
                            ev.server, ev.token, reports))
            return fail(calendar->error());
        ev.merged = merge_events(events, state.events, ev.server, merge);
        place_in_collection(ev.merged, calendar->path());
        events_after = new_events(events, ev.merged, events_changed, reports);
    }
    reports.insert(reports.end(), c.merged.reports.begin(), c.merged.reports.end());
    reports.insert(reports.end(), ev.merged.reports.begin(), ev.merged.reports.end());

    if (request.dry_run) {
        say_plan("server", c.merged, state.contacts);
        say_plan("server", ev.merged, state.events);
        report(reports);
        std::printf("Would sync family %s: %s\n", paths.family.c_str(),
                    (counts("contacts", c.merged) +
                     (calendar ? "; " + counts("events", ev.merged) : ""))
                        .c_str());
        return reports.empty() ? in_sync : something_reported;
    }

    if (id_is_new && !keep_installation_id(paths.data_dir, id, why))
        return fail(why);
    auto card_body = [&](const server_put<profile>& put, std::string& text, std::string& why_not) {
        if (put.if_match.empty()) {
            text = new_card(put.rec, put.uid, merge.uid_key);
            return true;
        }
        // Only what the contact holds is written: the rest of the server's card stays.
        dav_item now;
        if (!cards.get(put.href, now)) {
            why_not = cards.error();
            return false;
        }
        if (!now.etag.empty() && now.etag != put.if_match) {
            why_not = "changed on the server during the sync; run again";
            return false;
        }
        text = updated_card(now.data, put.rec, merge.uid_key);
        return true;
    };
    std::string error;
    if (!send(cards, c.merged, state.contacts, card_body, c.done, reports, error))
        return fail(error);
    if (!token_after(cards, c.token, c.done))
        return fail(cards.error());
    if (calendar) {
        auto event_body = [&](const server_put<e>& put, std::string& text, std::string& why_not) {
            text = event_object(put.rec, put.uid, request.todo, merge.uid_key, why_not);
            return true;
        };
        if (!send(*calendar, ev.merged, state.events, event_body, ev.done, reports, error))
            return fail(error);
        if (!token_after(*calendar, ev.token, ev.done))
            return fail(calendar->error());
    }

    if (contacts_changed) {
        if (!back_up(paths.contacts(), paths.backup()))
            return fail("the server is synced, but the backup " + paths.backup() +
                        " could not be written");
        if (!write_contacts(paths, contacts_after))
            return fail("the server is synced, but " + paths.contacts() + " could not be written");
        if (!write_list(paths, contacts_after))
            report({"the company list " + paths.list() +
                    " could not be written; quillmar.exe writes it again when it starts"});
    }
    if (events_changed) {
        if (!back_up(paths.events(), paths.event_backup()) || !write_events(paths, events_after)) {
            std::fprintf(stderr,
                         "quilport: the contacts are synced, but %s could not be written; the "
                         "next run brings the events again\n",
                         paths.events().c_str());
            return failed;
        }
    }

    sync_state after = state;
    after.contacts_token = c.token;
    after.contacts = c.merged.state;
    if (calendar) {
        after.events_token = ev.token;
        after.events = ev.merged.state;
    }
    if (!same_state(after, state) &&
        !write_sync_state(paths.sync_state(), after)) {
        std::fprintf(stderr,
                     "quilport: both sides are synced, but the sync state %s could not be "
                     "written; the next run finds them in agreement again\n",
                     paths.sync_state().c_str());
        return failed;
    }
    report(reports);
    std::printf("Synced family %s: %s\n", paths.family.c_str(),
                (counts("contacts", c.merged) + (calendar ? "; " + counts("events", ev.merged) : ""))
                    .c_str());
    return reports.empty() ? in_sync : something_reported;
}

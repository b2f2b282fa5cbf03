#include "quilport/sync_merge.h"

#include <cstring>
#include <map>
#include <set>
#include <string_view>
#include <unordered_map>

#include "core/company_order.h"
#include "core/text.h"
#include "quilport/contact_values.h"
#include "quilport/content_lines.h"
#include "quilport/text_codec.h"

namespace {
template <typename Record>
bool same(const Record& a, const Record& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool same_field(const char* a, const char* b, std::size_t size)
{
    return std::memcmp(a, b, size) == 0;
}

std::string shown(const char* field, std::size_t chars)
{
    return code_page_to_utf8(field_text(field, chars));
}

// What tells contacts apart: the company, unique in a family.
struct contact_kind {
    static constexpr const char* suffix = ".vcf";
    static bool keyed(const profile& a, const profile& b)
    {
        return same_field(a.company, b.company, sizeof a.company);
    }
    static std::string key(const profile& rec) { return std::string(rec.company, sizeof rec.company); }
    // Every field but the company agrees: the company was renamed.
    static bool renamed(const profile& a, const profile& b)
    {
        constexpr std::size_t rest = sizeof(profile) - sizeof a.company;
        return std::memcmp(a.street, b.street, rest) == 0;
    }
    // As the export makes it; `copy` tells a second contact of one company (a kept conflict)
    // from the first.
    static std::string uid(const profile& rec, const std::string& key, int copy)
    {
        std::string company = values_of(rec)[f_company];
        return "urn:uuid:" +
               stable_uid(key + '\0' + company + (copy ? '\0' + std::to_string(copy) : ""));
    }
    static std::string name(const profile& rec) { return item_name(rec); }
    // `rec` is `item` come in as a kept conflict's second contact: the same but for its
    // company, marked "COMPANY (from server)" (cut to fit, or with a number).
    static bool marked_copy(const profile& rec, const profile& item)
    {
        constexpr std::size_t rest = sizeof(profile) - sizeof rec.company;
        const std::string company = field_text(rec.company, company_chars);
        const std::size_t mark = company.rfind(" (from server");
        const std::string theirs = field_text(item.company, company_chars);
        return std::memcmp(rec.street, item.street, rest) == 0 && mark != std::string::npos &&
               company.back() == ')' && theirs.compare(0, mark, company, 0, mark) == 0;
    }
};

// Events have no key of their own: one is the base's when two of its three fields agree.
struct event_kind {
    static constexpr const char* suffix = ".ics";
    static bool keyed(const e& a, const e& b)
    {
        return same_field(a.date, b.date, sizeof a.date) &&
               same_field(a.company, b.company, sizeof a.company);
    }
    static std::string key(const e& rec)
    {
        return std::string(rec.date, sizeof rec.date) + std::string(rec.company, sizeof rec.company);
    }
    static bool renamed(const e& a, const e& b)
    {
        return same_field(a.date, b.date, sizeof a.date) &&
               same_field(a.comment, b.comment, sizeof a.comment);
    }
    // As the export makes it: identical events are told apart by their count.
    static std::string uid(const e& rec, const std::string& key, int copy)
    {
        std::string bytes(reinterpret_cast<const char*>(&rec), sizeof rec);
        return stable_uid(key + '\0' + bytes + std::to_string(copy)) + "@quillmar";
    }
    static std::string name(const e& rec) { return item_name(rec); }
    static bool marked_copy(const e&, const e&) { return false; }
};

template <typename Record, typename Kind>
class merger {
public:
    merger(const std::vector<Record>& local, const std::vector<synced_item<Record>>& state,
           const std::vector<server_item<Record>>& server, const merge_options& options)
        : local_(local), base_(state), options_(options), linked_(local.size(), false)
    {
        for (const auto& item : state) {
            known_.insert(item.href);
            uids_.insert(item.uid);
        }
        for (const auto& item : server) {
            uids_.insert(item.uid);
            (known_.count(item.href) ? changes_[item.href] : fresh_.emplace_back()) = &item;
        }
    }

    merge_result<Record> run()
    {
        std::vector<int> at = match_state();
        for (std::size_t i = 0; i < base_.size(); ++i)
            merge_known(base_[i], at[i] < 0 ? nullptr : &local_[at[i]]);
        for (const server_item<Record>* item : fresh_) {
            if (auto claimed = claimed_.find(item->href); claimed != claimed_.end())
                remember(*item, local_[claimed->second]);
            else if (!item->deleted)
                merge_fresh(*item);
        }
        for (std::size_t n = 0; n < local_.size(); ++n)
            if (!linked_[n])
                send_new(local_[n], "", "");
        return std::move(out_);
    }

private:
    // The local record of each state item, -1 for one deleted here: first the same bytes, then
    // the same key, then a rename, so an exact match is never taken by a looser one.
    std::vector<int> match_state()
    {
        std::vector<int> at(base_.size(), -1);
        auto pass = [&](auto fits) {
            for (std::size_t i = 0; i < base_.size(); ++i)
                for (std::size_t n = 0; n < local_.size() && at[i] < 0; ++n)
                    if (!linked_[n] && fits(base_[i].rec, local_[n])) {
                        at[i] = static_cast<int>(n);
                        linked_[n] = true;
                    }
        };
        same_bytes(at);
        claim_redone();
        pass(Kind::keyed);
        pass(Kind::renamed);
        return at;
    }

    // The first pass, as the others but looked up by the record's bytes: with every contact
    // unchanged, a family of 10,000 is not 50 million comparisons.
    void same_bytes(std::vector<int>& at)
    {
        auto bytes = [](const Record& rec) {
            return std::string_view(reinterpret_cast<const char*>(&rec), sizeof rec);
        };
        std::unordered_map<std::string_view, std::vector<std::size_t>> by_bytes;
        for (std::size_t n = 0; n < local_.size(); ++n)
            by_bytes[bytes(local_[n])].push_back(n);
        for (std::size_t i = 0; i < base_.size(); ++i) {
            auto found = by_bytes.find(bytes(base_[i].rec));
            if (found == by_bytes.end())
                continue;
            for (std::size_t n : found->second)
                if (!linked_[n]) {
                    at[i] = static_cast<int>(n);
                    linked_[n] = true;
                    break;
                }
        }
    }

    // A local record that the state holds in no form, while a server item holds it exactly,
    // or as a kept conflict's second contact, is that item: what a run stopped after sending
    // it, or after changing the family, left. It is only remembered, so a run redone makes no
    // second copy on either side.
    void claim_redone()
    {
        auto claim = [&](const server_item<Record>& item) {
            for (std::size_t n = 0; n < local_.size(); ++n)
                if (!linked_[n] &&
                    (same(local_[n], item.rec) || Kind::marked_copy(local_[n], item.rec))) {
                    linked_[n] = true;
                    claimed_[item.href] = n;
                    return;
                }
        };
        for (const server_item<Record>* item : fresh_)
            if (!item->deleted)
                claim(*item);
        for (const auto& [href, item] : changes_)
            if (!item->deleted)
                claim(*item);
    }

    void merge_known(const synced_item<Record>& base, const Record* mine)
    {
        auto found = changes_.find(base.href);
        const server_item<Record>* theirs = found == changes_.end() ? nullptr : found->second;
        if (auto claimed = claimed_.find(base.href); claimed != claimed_.end()) {
            // The record a looser match gave this item is then one of its own.
            if (mine)
                linked_[static_cast<std::size_t>(mine - local_.data())] = false;
            return remember(*theirs, local_[claimed->second]);
        }
        bool mine_changed = !mine || !same(*mine, base.rec);
        if (!theirs ||
            (!theirs->deleted && theirs->etag == base.etag && same(theirs->rec, base.rec)))
            return mine_only(base, mine, mine_changed);
        if (theirs->deleted)
            return deleted_there(base, mine, mine_changed);
        if (!mine)
            return deleted_here(base, *theirs);
        if (!mine_changed)
            return take_theirs(*mine, *theirs);
        if (same(*mine, theirs->rec))
            return remember(*theirs, *mine);
        conflict(*mine, *theirs);
    }

    void mine_only(const synced_item<Record>& base, const Record* mine, bool changed)
    {
        if (!mine)
            return out_.deletes.push_back({base.href, base.etag});
        if (changed)
            out_.puts.push_back({base.href, base.uid, base.etag, *mine});
        out_.state.push_back({base.href, changed ? "" : base.etag, base.uid, *mine});
    }

    void deleted_there(const synced_item<Record>& base, const Record* mine, bool changed)
    {
        if (!mine)
            return;
        if (!changed)
            return out_.local_deletes.push_back(*mine);
        out_.reports.push_back(Kind::name(*mine) +
                               ": deleted on the server and changed here: kept, sent again");
        send_new(*mine, base.href, base.uid);
    }

    void deleted_here(const synced_item<Record>& base, const server_item<Record>& theirs)
    {
        Record rec = arriving(theirs.rec, nullptr);
        out_.reports.push_back(Kind::name(base.rec) +
                               ": deleted here and changed on the server: brought back" +
                               as_named(theirs.rec, rec));
        add_here(rec);
        out_.state.push_back({theirs.href, theirs.etag, theirs.uid, rec});
    }

    void take_theirs(const Record& mine, const server_item<Record>& theirs)
    {
        Record rec = arriving(theirs.rec, &mine);
        out_.local_updates.push_back({mine, rec});
        out_.state.push_back({theirs.href, theirs.etag, theirs.uid, rec});
    }

    void remember(const server_item<Record>& theirs, const Record& rec)
    {
        out_.state.push_back({theirs.href, theirs.etag, theirs.uid, rec});
    }

    // Both kept: the local one goes to the server as an item of its own, the server's comes in
    // beside it, linked to the server's item, so the user's later choice reaches both sides.
    void conflict(const Record& mine, const server_item<Record>& theirs)
    {
        Record rec = arriving(theirs.rec, nullptr);
        out_.reports.push_back(Kind::name(mine) + ": changed here and on the server: both kept" +
                               as_named(theirs.rec, rec));
        add_here(rec);
        out_.state.push_back({theirs.href, theirs.etag, theirs.uid, rec});
        send_new(mine, "", "");
    }

    // A server item the state does not know: a local record new to the state with its UID or
    // key is the same one (the same, or a conflict); else it is added here.
    void merge_fresh(const server_item<Record>& theirs)
    {
        if (std::size_t n = first_unlinked(theirs); n < local_.size()) {
            if (same(local_[n], theirs.rec)) {
                linked_[n] = true;
                return remember(theirs, local_[n]);
            }
            return conflict_fresh(n, theirs);
        }
        Record rec = arriving(theirs.rec, nullptr);
        if (!same(rec, theirs.rec))
            out_.reports.push_back(Kind::name(theirs.rec) + ": new on the server" +
                                   as_named(theirs.rec, rec));
        add_here(rec);
        out_.state.push_back({theirs.href, theirs.etag, theirs.uid, rec});
    }

    // The first local record not linked yet that has the item's UID or key, or local_.size().
    // The records are indexed once, on the first item new to the state: a first sync of two
    // full sides asks this of every item.
    std::size_t first_unlinked(const server_item<Record>& theirs)
    {
        if (by_uid_.empty() && by_key_.empty())
            for (std::size_t n = 0; n < local_.size(); ++n) {
                by_uid_[Kind::uid(local_[n], options_.uid_key, 0)].push_back(n);
                by_key_[Kind::key(local_[n])].push_back(n);
            }
        std::size_t first = local_.size();
        for (const auto* index : {&by_uid_, &by_key_})
            if (auto found = index->find(index == &by_uid_ ? theirs.uid : Kind::key(theirs.rec));
                found != index->end())
                for (std::size_t n : found->second)
                    if (!linked_[n] && n < first)
                        first = n;
        return first;
    }

    void add_here(const Record& rec)
    {
        out_.local_adds.push_back(rec);
        if (counted_)
            ++taken_[Kind::key(rec)];
    }

    void conflict_fresh(std::size_t n, const server_item<Record>& theirs)
    {
        linked_[n] = true;
        conflict(local_[n], theirs);
    }

    // A local record the server does not hold, PUT where nothing may be yet: at `href` with
    // `uid` when it had them, else at a name made from the export's UID, free of every UID in
    // use, so a kept conflict never gives the server two items of one UID.
    void send_new(const Record& rec, std::string href, std::string uid)
    {
        for (int copy = 0; uid.empty(); ++copy) {
            std::string made = Kind::uid(rec, options_.uid_key, copy);
            if (!uids_.count(made))
                uid = made;
        }
        uids_.insert(uid);
        if (href.empty())
            href = href_of(uid);
        out_.puts.push_back({href, uid, "", rec});
        out_.state.push_back({href, "", uid, rec});
    }

    static std::string href_of(const std::string& uid)
    {
        std::string name;
        for (char ch : uid)
            name +=
                std::isalnum(static_cast<unsigned char>(ch)) || ch == '-' || ch == '@' ? ch : '-';
        return name + Kind::suffix;
    }

    // The record as it comes in beside the family's: a contact whose company another contact
    // has takes a marked one (`replacing`, the contact it replaces, does not count).
    Record arriving(const Record& rec, const Record* replacing)
    {
        if constexpr (std::is_same_v<Record, profile>) {
            // Counted once, then kept as contacts come in: a first sync brings thousands.
            if (!counted_) {
                for (const profile& other : local_)
                    ++taken_[contact_kind::key(other)];
                for (const profile& other : out_.local_adds)
                    ++taken_[contact_kind::key(other)];
                counted_ = true;
            }
            auto found = taken_.find(contact_kind::key(rec));
            int holders = found == taken_.end() ? 0 : found->second;
            if (replacing && contact_kind::keyed(*replacing, rec))
                --holders;
            if (holders <= 0)
                return rec;
            std::vector<profile> taken;
            for (const profile& other : local_)
                if (!replacing || !same(other, *replacing))
                    taken.push_back(other);
            taken.insert(taken.end(), out_.local_adds.begin(), out_.local_adds.end());
            profile marked = rec;
            std::string company = marked_company(rec, taken);
            std::memset(marked.company, ' ', company_chars);
            std::memcpy(marked.company, company.data(), company.size());
            return marked;
        } else {
            (void)replacing;
            return rec;
        }
    }

    static std::string as_named(const Record& theirs, const Record& rec)
    {
        return same(theirs, rec) ? "" : ", the server's as \"" + Kind::name(rec) + "\"";
    }

    const std::vector<Record>& local_;
    const std::vector<synced_item<Record>>& base_;
    const merge_options& options_;
    std::vector<bool> linked_;  // local records that have their item
    std::set<std::string> known_, uids_;
    std::map<std::string, const server_item<Record>*> changes_;  // by href, of known items
    std::map<std::string, std::size_t> claimed_;  // server items a local record was found for
    std::unordered_map<std::string, std::vector<std::size_t>> by_uid_, by_key_;  // of local_
    std::unordered_map<std::string, int> taken_;  // companies here and coming in, and how often
    bool counted_ = false;
    std::vector<const server_item<Record>*> fresh_;
    merge_result<Record> out_;
};
}  // namespace

merge_result<profile> merge_contacts(const std::vector<profile>& local,
                                     const std::vector<synced_item<profile>>& state,
                                     const std::vector<server_item<profile>>& server,
                                     const merge_options& options)
{
    return merger<profile, contact_kind>(local, state, server, options).run();
}

merge_result<e> merge_events(const std::vector<e>& local, const std::vector<synced_item<e>>& state,
                             const std::vector<server_item<e>>& server,
                             const merge_options& options)
{
    return merger<e, event_kind>(local, state, server, options).run();
}

std::string item_name(const profile& rec) { return shown(rec.company, company_chars); }

std::string item_name(const e& rec)
{
    return "event " + shown(rec.date, 8) + " " + shown(rec.company, company_chars) + ": " +
           shown(rec.comment, sizeof rec.comment - 1);
}

std::string marked_company(const profile& rec, const std::vector<profile>& taken)
{
    std::string company = field_text(rec.company, company_chars);
    for (int n = 1;; ++n) {
        std::string mark = n == 1 ? " (from server)" : " (from server " + std::to_string(n) + ")";
        std::string marked = company.substr(0, company_chars - mark.size());
        marked = marked.substr(0, marked.find_last_not_of(' ') + 1) + mark;
        char field[company_chars + 1];
        std::memset(field, ' ', company_chars);
        std::memcpy(field, marked.data(), marked.size());
        field[company_chars] = '\0';
        bool free = true;
        for (const profile& other : taken)
            free = free && !same_field(other.company, field, sizeof field);
        if (free)
            return marked;
    }
}

#include "quilport/import_merge.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "core/company_order.h"
#include "quilport/text_codec.h"

namespace {
struct placed {
    std::string key;     // the upper-cased company
    std::size_t before;  // how many contacts of the family stand before it
    profile rec;
};

std::string key_of(const char* company)
{
    std::string key(company_chars, ' ');
    company_key(company, key.data());
    return key;
}

bool blank(const char* company) { return std::strspn(company, " ") >= company_chars; }

// How many contacts of the family stand before a new one with key `key`: the add form's place,
// before the first listed contact it goes before. A family in company order is searched by
// halves; one out of order (a file put together by hand) is walked as the add form walks it, so
// the new contact lands where the add form would put it.
std::size_t place_of(const std::string& key, const std::vector<std::string>& keys, bool sorted)
{
    const auto goes_before_listed = [&key](const std::string& listed) {
        return goes_before(key.data(), listed.data());
    };
    if (sorted)
        return static_cast<std::size_t>(
            std::partition_point(keys.begin(), keys.end(),
                                 [&](const std::string& listed) { return !goes_before_listed(listed); }) -
            keys.begin());
    return static_cast<std::size_t>(
        std::find_if(keys.begin(), keys.end(), goes_before_listed) - keys.begin());
}
}  // namespace

prepared_contact prepare_contact(const incoming_contact& in, bool extras)
{
    prepared_contact out{in.line, in.number, {}, in.problems};
    contact_values values = in.values;
    place_in_notes(values[f_notes], in.extras, extras, out.problems);
    out.rec = profile_of(values, out.problems);
    return out;
}

import_plan plan_import(const std::vector<profile>& existing,
                        const std::vector<incoming_contact>& incoming, const std::string& source,
                        const std::string& unit)
{
    std::vector<prepared_contact> prepared;
    for (const incoming_contact& in : incoming)
        prepared.push_back(prepare_contact(in));
    return plan_import(existing, std::move(prepared), source, unit);
}

import_plan plan_import(const std::vector<profile>& existing,
                        std::vector<prepared_contact> incoming, const std::string& source,
                        const std::string& unit)
{
    import_plan plan;
    std::vector<std::string> keys;
    std::unordered_map<std::string, std::string> taken;  // exact company -> where it comes from
    for (const profile& rec : existing) {
        keys.push_back(key_of(rec.company));
        taken.emplace(std::string(rec.company, company_chars), "the family");
    }
    const bool sorted = std::is_sorted(keys.begin(), keys.end());
    std::vector<placed> added;
    for (const prepared_contact& in : incoming) {
        std::string where = source + ":" + std::to_string(in.line) + ": " + unit + " " +
                            std::to_string(in.number) + ": ";
        const std::vector<std::string>& problems = in.problems;
        const profile& rec = in.rec;
        std::string company(rec.company, company_chars);
        std::string shown = code_page_to_utf8(company.substr(0, company.find_last_not_of(' ') + 1));
        if (blank(rec.company)) {
            plan.reports.push_back(where + "skipped: it has no company or name");
            continue;
        }
        if (auto found = taken.find(company); found != taken.end()) {
            plan.reports.push_back(where + "skipped: \"" + shown + "\" is in " + found->second +
                                   " already");
            continue;
        }
        taken.emplace(company, unit + " " + std::to_string(in.number));
        for (const std::string& problem : problems)
            plan.reports.push_back(where + problem);
        placed p{key_of(rec.company), 0, rec};
        p.before = place_of(p.key, keys, sorted);
        added.push_back(p);
    }
    incoming = {};  // placed: the records live on in `added` alone
    std::stable_sort(added.begin(), added.end(), [](const placed& a, const placed& b) {
        return a.before != b.before ? a.before < b.before : a.key < b.key;
    });
    plan.added = added.size();
    plan.records.reserve(existing.size() + added.size());
    std::size_t next = 0;
    for (std::size_t k = 0; k <= existing.size(); ++k) {
        for (; next < added.size() && added[next].before == k; ++next)
            plan.records.push_back(added[next].rec);
        if (k < existing.size())
            plan.records.push_back(existing[k]);
    }
    return plan;
}

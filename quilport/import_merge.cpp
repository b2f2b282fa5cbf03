#include "quilport/import_merge.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "core/company_order.h"
#include "quilport/text_codec.h"

namespace {
using key_text = std::array<char, company_chars>;  // the upper-cased company

key_text key_of(const char* company)
{
    key_text key;
    company_key(company, key.data());
    return key;
}

// Keys compare byte for byte, as goes_before compares them: unsigned, past ASCII too.
bool key_less(const key_text& a, const key_text& b)
{
    return std::memcmp(a.data(), b.data(), company_chars) < 0;
}

bool blank(const char* company) { return std::strspn(company, " ") >= company_chars; }

// How many contacts of the family stand before a new one with key `key`: the add form's place,
// before the first listed contact it goes before. A family in company order is searched by
// halves; one out of order (a file put together by hand) is walked as the add form walks it, so
// the new contact lands where the add form would put it.
std::size_t place_of(const key_text& key, const std::vector<key_text>& keys, bool sorted)
{
    const auto goes_before_listed = [&key](const key_text& listed) {
        return goes_before(key.data(), listed.data());
    };
    const auto stands_before = [&](const key_text& listed) { return !goes_before_listed(listed); };
    if (sorted)
        return static_cast<std::size_t>(
            std::partition_point(keys.begin(), keys.end(), stands_before) - keys.begin());
    return static_cast<std::size_t>(
        std::find_if(keys.begin(), keys.end(), goes_before_listed) - keys.begin());
}

// The exact company (its 49 characters) a contact is a duplicate by.
std::string_view exact(const char* company) { return {company, company_chars}; }
}  // namespace

prepared_contact prepare_contact(const incoming_contact& in, bool extras)
{
    prepared_contact out{in.line, in.number, {}, in.problems};
    contact_values values = in.values;
    place_in_notes(values[f_notes], in.extras, extras, out.problems);
    out.rec = profile_of(values, out.problems);
    return out;
}

import_placement place_import(const std::vector<company_text>& family,
                              const std::deque<prepared_contact>& incoming,
                              const std::string& source, const std::string& unit)
{
    import_placement placement;
    std::vector<key_text> keys;
    keys.reserve(family.size());
    // The exact company -> where it comes from: the card's or row's number, or the family.
    constexpr int in_the_family = -1;
    std::unordered_map<std::string_view, int> taken;
    taken.reserve(family.size() + incoming.size());
    for (const company_text& company : family) {
        keys.push_back(key_of(company.data()));
        taken.emplace(exact(company.data()), in_the_family);
    }
    const bool sorted = std::is_sorted(keys.begin(), keys.end(), key_less);
    std::vector<key_text> added_keys;
    for (std::size_t i = 0; i < incoming.size(); ++i) {
        const prepared_contact& in = incoming[i];
        const auto where = [&] {
            return source + ":" + std::to_string(in.line) + ": " + unit + " " +
                   std::to_string(in.number) + ": ";
        };
        const char* company = in.rec.company;
        if (blank(company)) {
            placement.reports.push_back(where() + "skipped: it has no company or name");
            continue;
        }
        if (auto found = taken.find(exact(company)); found != taken.end()) {
            std::string text(company, company_chars);
            std::string shown = code_page_to_utf8(text.substr(0, text.find_last_not_of(' ') + 1));
            placement.reports.push_back(where() + "skipped: \"" + shown + "\" is in " +
                                        (found->second == in_the_family
                                             ? "the family"
                                             : unit + " " + std::to_string(found->second)) +
                                        " already");
            continue;
        }
        taken.emplace(exact(company), in.number);
        for (const std::string& problem : in.problems)
            placement.reports.push_back(where() + problem);
        added_keys.push_back(key_of(company));
        placement.order.push_back(i);
        placement.before.push_back(place_of(added_keys.back(), keys, sorted));
    }
    // The new contacts by place, and within one place by key, equal keys in the file's order.
    std::vector<std::size_t> by_place(placement.order.size());
    for (std::size_t j = 0; j < by_place.size(); ++j)
        by_place[j] = j;
    std::stable_sort(by_place.begin(), by_place.end(), [&](std::size_t a, std::size_t b) {
        return placement.before[a] != placement.before[b]
                   ? placement.before[a] < placement.before[b]
                   : key_less(added_keys[a], added_keys[b]);
    });
    std::vector<std::size_t> order(by_place.size()), before(by_place.size());
    for (std::size_t j = 0; j < by_place.size(); ++j) {
        order[j] = placement.order[by_place[j]];
        before[j] = placement.before[by_place[j]];
    }
    placement.order = std::move(order);
    placement.before = std::move(before);
    return placement;
}

import_plan plan_import(const std::vector<profile>& existing,
                        const std::deque<prepared_contact>& incoming, const std::string& source,
                        const std::string& unit)
{
    std::vector<company_text> family(existing.size());
    for (std::size_t k = 0; k < existing.size(); ++k)
        std::memcpy(family[k].data(), existing[k].company, family[k].size());
    import_placement placement = place_import(family, incoming, source, unit);
    import_plan plan;
    plan.added = placement.order.size();
    plan.records.reserve(existing.size() + plan.added);
    in_merged_order(
        placement, existing.size(),
        [&](std::size_t k) {
            plan.records.push_back(existing[k]);
            return true;
        },
        [&](std::size_t i) {
            plan.records.push_back(incoming[i].rec);
            return true;
        });
    plan.reports = std::move(placement.reports);
    return plan;
}

import_plan plan_import(const std::vector<profile>& existing,
                        const std::vector<incoming_contact>& incoming, const std::string& source,
                        const std::string& unit)
{
    std::deque<prepared_contact> prepared;
    for (const incoming_contact& in : incoming)
        prepared.push_back(prepare_contact(in));
    return plan_import(existing, prepared, source, unit);
}

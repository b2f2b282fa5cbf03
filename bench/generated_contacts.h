// Generated contacts for the benchmarks: distinct company names in the order the store keeps
// them, and contacts with every field filled as a user would fill them.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/records.h"

namespace bench {
// One word from each of this list and the two below makes a name, 60 x 40 x 30 = 72,000 in all,
// just above the 70,000 of the largest families. Every name sorts after "AAA" and before "Zzyzx",
// which the contact benchmark relies on when it adds at the front and at the end.
inline const char* const first_words[] = {
    "Acme",      "Allied",    "Apex",     "Atlas",     "Beacon",   "Blue Ridge", "Bright",
    "Cascade",   "Cedar",     "Central",  "Coastal",   "Crown",    "Delta",      "Eagle",
    "Empire",    "Evergreen", "First",    "Frontier",  "Golden",   "Granite",    "Great Lakes",
    "Harbor",    "Heritage",  "Highland", "Horizon",   "Keystone", "Lakeside",   "Liberty",
    "Lincoln",   "Maple",     "Meridian", "Metro",     "Midwest",  "Mountain",   "National",
    "Northern",  "Oak Hill",  "Pacific",  "Paramount", "Patriot",  "Pinnacle",   "Pioneer",
    "Premier",   "Prairie",   "Quality",  "Red Rock",  "Regal",    "Riverside",  "Royal",
    "Sierra",    "Silver",    "Southern", "Standard",  "Summit",   "Sunrise",    "Superior",
    "Tri-State", "United",    "Valley",   "Western"};
inline const char* const trade_words[] = {
    "Auto Parts", "Bakery",      "Builders",    "Chemical",    "Construction",  "Consulting",
    "Dental",     "Design",      "Electric",    "Engineering", "Equipment",     "Farms",
    "Foods",      "Freight",     "Furniture",   "Glass",       "Hardware",      "Heating",
    "Insurance",  "Investments", "Landscaping", "Lumber",      "Machine",       "Marine",
    "Medical",    "Metals",      "Mills",       "Motors",      "Office Supply", "Optical",
    "Packaging",  "Paper",       "Plastics",    "Plumbing",    "Printing",      "Realty",
    "Roofing",    "Steel",       "Textiles",    "Travel"};
inline const char* const ending_words[] = {
    "Inc.",       "Co.",         "Corp.",      "LLC",        "Ltd.",         "& Sons",
    "Group",      "Partners",    "Associates", "Company",    "Services",     "Supply",
    "Industries", "Enterprises", "Holdings",   "of America", "Brothers",     "International",
    "Systems",    "Works",       "Trading",    "Wholesale",  "Distributors", "Labs",
    "Solutions",  "Agency",      "& Co.",      "Center",     "Studio",       "Outfitters"};
// The find benchmark stops if "zebra" or "elm grove" turns up in a contact, so no entry in these
// lists may bring in either text.
inline const char* const streets[] = {"Main Street",    "Oak Avenue",   "Industrial Parkway",
                                      "Commerce Drive", "Harbor Road",  "Elm Street",
                                      "Route 9",        "Market Square"};
inline const char* const cities[] = {"Springfield", "Riverton", "Fairview", "Georgetown",
                                     "Madison",     "Clinton",  "Franklin", "Salem"};
inline const char* const people[] = {"Mary Johnson", "James Smith",     "Linda Brown",
                                     "Robert Davis", "Patricia Miller", "Michael Wilson",
                                     "Susan Moore",  "David Taylor"};

// Text stands at the left, blanks fill the rest and the last byte is NUL. With a size of 6, "OH"
// is followed by three blanks and "Riverton" is cut to "River". The size must be at least 1,
// because size - 1 would wrap round at 0.
inline void put_text(char* field, std::size_t size, const std::string& text)
{
    std::memset(field, ' ', size - 1);
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
    field[size - 1] = '\0';
}

inline std::string upper(std::string text)
{
    for (char& ch : text)
        if (ch >= 'a' && ch <= 'z')
            ch = static_cast<char>(ch - 'a' + 'A');
    return text;
}

// `count` distinct company names in the order the store keeps them (upper-cased).
inline std::vector<std::string> company_names(std::size_t count, std::mt19937& random)
{
    std::vector<std::string> all;
    for (const char* first : first_words)
        for (const char* trade : trade_words)
            for (const char* ending : ending_words)
                all.push_back(std::string(first) + " " + trade + " " + ending);
    // Shuffling before the cut spreads the sample over the alphabet: "Acme" alone gives 40 x 30 =
    // 1,200 names, so an unshuffled family of 1,000 would hold nothing else.
    std::shuffle(all.begin(), all.end(), random);
    // A count above 72,000 yields 72,000 names without an error, so a caller must not index past
    // the size it gets back.
    all.resize(std::min(count, all.size()));
    // Comparing capitals matters for endings such as "Labs" and "LLC": upper-cased, "LABS" comes
    // first, while the raw bytes would put "LLC" first.
    std::sort(all.begin(), all.end(),
              [](const std::string& a, const std::string& b) { return upper(a) < upper(b); });
    return all;
}

// Each call takes seven numbers from the generator, so adding, dropping or moving a draw changes
// all contacts generated after it from the same seed.
inline profile make_contact(const std::string& company, std::mt19937& random)
{
    auto pick = [&](const auto& words) { return std::string(words[random() % std::size(words)]); };
    char number[40];
    // The fields start out unset and callers write the raw bytes of the whole record to a file, so
    // each field needs its put_text below, even when it stays blank.
    profile p;
    put_text(p.company, sizeof p.company, company);
    std::snprintf(number, sizeof number, "%u ", static_cast<unsigned>(random() % 9000 + 100));
    put_text(p.street, sizeof p.street, number + pick(streets));
    put_text(p.city, sizeof p.city, pick(cities));
    put_text(p.state, sizeof p.state, "OH");
    std::snprintf(number, sizeof number, "%05u", static_cast<unsigned>(random() % 90000 + 10000));
    put_text(p.zip, sizeof p.zip, number);
    std::snprintf(number, sizeof number, "(614) 555-%04u", static_cast<unsigned>(random() % 10000));
    put_text(p.phone, sizeof p.phone, number);
    put_text(p.contact, sizeof p.contact, pick(people));
    // The buffer still holds the phone number here, so both fields get the same one; it must not
    // be reused in between.
    put_text(p.direct, sizeof p.direct, number);
    put_text(p.fax, sizeof p.fax, "");
    put_text(p.initial, sizeof p.initial, "03/14/95 Tue");
    put_text(p.written, sizeof p.written, "");
    put_text(p.next, sizeof p.next, random() % 3 == 0 ? "06/01/95 Thu" : "");
    put_text(p.last, sizeof p.last, "");
    put_text(p.notes, sizeof p.notes, "Prefers calls in the morning; orders quarterly.");
    return p;
}

}  // namespace bench

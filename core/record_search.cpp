/*
 * Finds the fixed-size records that hold a text, whatever the letter case or code page accents. A
 * search_text is folded once when built; find_next_record then runs search_records over the
 * numbers after the starting record and, without a hit, over those up to it. search_records reads
 * the file in blocks and asks first_match for each next hit. first_match takes the first plain hit
 * from first_plain, whose candidates plain_at confirms, and for digits alone lets in_phone_digits
 * look for an earlier one. The fold table and both layouts are constants that all of these steps
 * read.
 */
#include "core/record_search.h"

#include <algorithm>
#include <array>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "core/records.h"

namespace {
constexpr std::array<unsigned char, 256> make_fold_table()
{
    std::array<unsigned char, 256> fold{};
    // An int counter, because an unsigned char could never reach 256 and the loop would not end.
    // Capital and small letters lie 32 apart: 'A' is 65 and folds to 97, 'a'.
    for (int ch = 0; ch < 256; ++ch)
        fold[ch] = static_cast<unsigned char>(ch >= 'A' && ch <= 'Z' ? ch + 32 : ch);
    // The accented letters of code page 437, by the plain letter they fold to.
    constexpr std::pair<char, std::string_view> accented[] = {
        {'a', "\x83\x84\x85\x86\x8E\x8F\xA0"},
        {'c', "\x80\x87"},
        {'e', "\x82\x88\x89\x8A\x90"},
        {'i', "\x8B\x8C\x8D\xA1"},
        {'n', "\xA4\xA5"},
        {'o', "\x93\x94\x95\x99\xA2"},
        {'u', "\x81\x96\x97\x9A\xA3"},
        {'y', "\x98"},
        {'\x91', "\x92"},  // Æ as æ
    };
    // The cast on the index matters: where char is signed, a byte such as \x83 is negative and
    // would index before the table.
    for (const auto& [plain, letters] : accented)
        for (char letter : letters)
            fold[static_cast<unsigned char>(letter)] = static_cast<unsigned char>(plain);
    return fold;
}
constexpr std::array<unsigned char, 256> fold_table = make_fold_table();

constexpr bool is_digit(unsigned char ch) { return ch >= '0' && ch <= '9'; }

// Marks every text byte with the offset of its field's NUL, and leaves the NUL itself at 0. The
// contact's company starts at 0 with size 50, so bytes 0 to 48 hold 49 and byte 49 holds 0.
constexpr record_layout make_layout(std::size_t size, const search_field* fields, std::size_t count)
{
    record_layout layout{size, fields, count, {}};
    for (std::size_t f = 0; f < count; ++f) {
        const std::size_t text_end = fields[f].offset + fields[f].size - 1u;
        for (std::size_t at = fields[f].offset; at < text_end; ++at)
            layout.field_end[at] = static_cast<uint16_t>(text_end);
    }
    return layout;
}

constexpr search_field field(std::size_t offset, std::size_t size, bool phone = false)
{
    return {static_cast<uint16_t>(offset), static_cast<uint16_t>(size), phone};
}

// A field missing here would keep field_end at 0 over its bytes, so no text could be found in it.
// The flag `true` marks the fields that in_phone_digits reads.
constexpr search_field contact_fields[] = {
    field(offsetof(profile, company), sizeof profile::company),
    field(offsetof(profile, street), sizeof profile::street),
    field(offsetof(profile, city), sizeof profile::city),
    field(offsetof(profile, state), sizeof profile::state),
    field(offsetof(profile, zip), sizeof profile::zip),
    field(offsetof(profile, phone), sizeof profile::phone, true),
    field(offsetof(profile, contact), sizeof profile::contact),
    field(offsetof(profile, direct), sizeof profile::direct, true),
    field(offsetof(profile, fax), sizeof profile::fax, true),
    field(offsetof(profile, initial), sizeof profile::initial),
    field(offsetof(profile, written), sizeof profile::written),
    field(offsetof(profile, next), sizeof profile::next),
    field(offsetof(profile, last), sizeof profile::last),
    field(offsetof(profile, notes), sizeof profile::notes),
};
// No field is flagged as a phone, so digits alone find an event only where they stand unbroken.
constexpr search_field event_fields[] = {
    field(offsetof(e, date), sizeof e::date),
    field(offsetof(e, company), sizeof e::company),
    field(offsetof(e, comment), sizeof e::comment),
};
}  // namespace

constexpr record_layout contact_layout =
    make_layout(sizeof(profile), contact_fields, std::size(contact_fields));
constexpr record_layout event_layout =
    make_layout(sizeof(e), event_fields, std::size(event_fields));

unsigned char fold_letter(unsigned char ch) { return fold_table[ch]; }

search_text::search_text(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return;
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);
    // The length is checked before the copy because folded_ has room for just max_length bytes.
    // length_ is still 0 on this return, so empty() holds for a text that is too long as well.
    if (text.size() > max_length) {
        too_long_ = true;
        return;
    }
    length_ = text.size();
    // At least one character is left by now, so the flag cannot stay true for want of anything to
    // test.
    digits_only_ = true;
    for (std::size_t i = 0; i < length_; ++i) {
        folded_[i] = fold_letter(static_cast<unsigned char>(text[i]));
        digits_only_ = digits_only_ && is_digit(folded_[i]);
    }
    const unsigned char start = folded_[0];
    first_lower_ = first_upper_ = start;
    // The folded text has only small plain letters, so the capital is worked out from it: 'q'
    // (0x71) gives 'Q' (0x51). A digit or sign keeps the same byte in both members.
    if (start >= 'a' && start <= 'z')
        first_upper_ = static_cast<unsigned char>(start - 32);
    for (int ch = 0x80; ch < 0x100; ++ch)
        first_in_upper_half_ = first_in_upper_half_ || fold_table[ch] == start;
}

bool search_text::matches(const char* record, const record_layout& layout) const
{
    // With one record the answer is index 0 for a hit, or the count, 1, for none.
    return first_match(record, 1, layout) == 0;
}

std::size_t search_text::first_match(const char* records, std::size_t count,
                                     const record_layout& layout) const
{
    if (empty() || too_long_)
        return count;
    const std::size_t plain = first_plain(records, count, layout);
    if (!digits_only_)
        return plain;
    // Only the records before the plain hit are tried, as a later one could not be first. With a
    // plain hit at index 7, indexes 0 to 6 are looked at; without one, plain equals count and all
    // are.
    for (std::size_t r = 0; r < plain; ++r)
        if (in_phone_digits(records + r * layout.size, layout))
            return r;
    return plain;
}

// The text at byte `at` of the records, inside one field. The bytes are compared first: most
// places a first letter stands at go no further than the second.
bool search_text::plain_at(const char* bytes, std::size_t at, const record_layout& layout) const
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes) + at;
    for (std::size_t i = 0; i < length_; ++i)
        if (fold_table[data[i]] != folded_[i])
            return false;
    // The whole match must end by the field's NUL. Five letters from byte 44 of a contact end at
    // 49 and fit the company; from byte 45 they would end at 50 and are refused. This also stops a
    // match from running into the next record.
    const std::size_t in_record = at % layout.size;
    const std::size_t end = layout.field_end[in_record];
    return end != 0 && in_record + length_ <= end;
}

// A byte-by-byte search would fold every byte of the file; instead each 16 bytes are looked at
// at once for the bytes a match can start with, and only those places are compared.
std::size_t search_text::first_plain(const char* records, std::size_t count,
                                     const record_layout& layout) const
{
    // With fewer bytes than the text has, last_start becomes 0 instead of wrapping round; the
    // vector loop then does not run, and the byte loop has its own test for this case.
    const std::size_t bytes = count * layout.size;
    // A match must end inside the records, so it starts no later than this.
    const std::size_t last_start = bytes - std::min(bytes, length_);
    const auto* data = reinterpret_cast<const unsigned char*>(records);
    std::size_t at = 0;
#ifdef __SSE2__
    const __m128i lower = _mm_set1_epi8(static_cast<char>(first_lower_));
    const __m128i upper = _mm_set1_epi8(static_cast<char>(first_upper_));
    // All 16 places must be possible starts, so plain_at never reads past the records. For one
    // contact and 5 letters last_start is 426: blocks begin at 0 to 400, and bytes 416 to 426 are
    // left to the loop below.
    for (; at + 16 <= last_start + 1; at += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        unsigned starts = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi8(chunk, lower), _mm_cmpeq_epi8(chunk, upper))));
        // Lets in any byte from 0x80 up, more than can really match; plain_at drops those that
        // fold to another letter.
        if (first_in_upper_half_)
            starts |= static_cast<unsigned>(_mm_movemask_epi8(chunk));  // the high bit
        // Bit n stands for byte at + n. Taking the lowest bit first and then clearing it keeps the
        // places in order, so the first one confirmed lies in the first matching record: 0b100100
        // gives places 2 and 5.
        for (; starts != 0; starts &= starts - 1) {
            const std::size_t start = at + static_cast<std::size_t>(__builtin_ctz(starts));
            if (plain_at(records, start, layout))
                return start / layout.size;
        }
    }
#endif
    // Takes the places left after the last whole 16, or all of them where SSE2 is not there.
    for (; at <= last_start && bytes >= length_; ++at) {
        const unsigned char ch = data[at];
        const bool may_start =
            ch == first_lower_ || ch == first_upper_ || (first_in_upper_half_ && ch >= 0x80);
        if (may_start && plain_at(records, at, layout))
            return at / layout.size;
    }
    return count;
}

// Gathers the digits of each phone field separately, so no match can run from one number into
// another. "7555" is found in "(217) 555-0123", since its digits read 2175550123.
bool search_text::in_phone_digits(const char* record, const record_layout& layout) const
{
    const std::string_view wanted(reinterpret_cast<const char*>(folded_), length_);
    for (std::size_t f = 0; f < layout.field_count; ++f) {
        const search_field& field = layout.fields[f];
        if (!field.phone)
            continue;
        char digits[64];
        std::size_t kept = 0;
        // Stops short of the field's last byte, its NUL, and never writes past `digits`.
        for (std::size_t i = 0; i + 1 < field.size && kept < sizeof digits; ++i)
            if (is_digit(static_cast<unsigned char>(record[field.offset + i])))
                digits[kept++] = record[field.offset + i];
        if (std::string_view(digits, kept).find(wanted) != std::string_view::npos)
            return true;
    }
    return false;
}

// The record passed to `found` lies in the shared block, so its bytes last only until the next
// read. A `found` that returns false ends the search with true, since stopping early is no
// failure.
bool search_records(dos_file& file, const record_layout& layout, const search_text& text,
                    uint32_t first, uint32_t last,
                    const std::function<bool(uint32_t number, const char* record)>& found)
{
    // One buffer for every search: the program is single-threaded and a search never nests.
    static char block[1 << 20];
    // Only whole records go into a block, so none is split between two reads: 2432 contacts or
    // 8594 events.
    const std::size_t per_block = sizeof block / layout.size;
    // An empty range is a success with nothing read. find_next_record relies on this when `after`
    // is 0 or equals `total`.
    if (first == 0 || first > last)
        return true;
    if (!file.seek(static_cast<long>((first - 1) * static_cast<uint64_t>(layout.size))))
        return false;
    for (uint32_t number = first; number <= last;) {
        const std::size_t wanted = std::min<std::size_t>(per_block, last - number + 1u);
        // The division drops a record cut short at the end of the file.
        const std::size_t got = file.read(block, wanted * layout.size) / layout.size;
        for (std::size_t at = 0; at < got; ++at) {
            // Skips to the next hit, counted from `at`; without one, first_match returns got - at,
            // which brings `at` to got and ends the loop. The loop's own ++at then steps past a
            // reported record.
            at += text.first_match(block + at * layout.size, got - at, layout);
            if (at < got && !found(number + static_cast<uint32_t>(at), block + at * layout.size))
                return true;
        }
        number += static_cast<uint32_t>(got);
        // Tested only after the records that did arrive have been searched, so hits before a short
        // read are still reported.
        if (got < wanted)
            return false;
    }
    return true;
}

uint32_t find_next_record(const char* dos_path, const record_layout& layout,
                          const search_text& text, uint32_t after, uint32_t total)
{
    if (text.empty() || total == 0)
        return 0;
    dos_file file(dos_path, "rb");
    if (!file.is_open())
        return 0;
    // 0 can stand for no hit because record numbers begin at 1.
    uint32_t hit = 0;
    auto take = [&](uint32_t number, const char*) {
        hit = number;
        return false;
    };
    // A number past the end counts as the last record. With `after` 5 of 8, records 6 to 8 are
    // searched and then 1 to 5; with 8 or more, the first range is empty and the second covers all
    // 8.
    after = std::min(after, total);
    search_records(file, layout, text, after + 1, total, take);
    if (hit == 0)
        search_records(file, layout, text, 1, after, take);
    return hit;
}

#include "quillmar/store/contact_store.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/company_order.h"
#include "core/record_file.h"
#include "core/records.h"
#include "core/rename_journal.h"
#include "platform/files.h"
#include "platform/termination.h"
#include "quillmar/state.h"
#include "quillmar/store/event_store.h"
#include "quillmar/store/family_files.h"

namespace {
constexpr uint32_t contact_size = sizeof(profile);
constexpr std::size_t line_size = list_line_size;
constexpr int duplicate_help = 23;

// Whole files are read in blocks of this many records (about 256 KiB), never one record per read.
constexpr uint32_t block_records = 608;
constexpr std::size_t list_block = 256 * 1024;

record_file contacts() { return {data_file, temp_file, contact_size}; }

// Whether the lines of the current list stand in the order the add form places names in (each
// key at least the one before): what the last rebuild found, kept up by each change since. Only
// then does a name that goes after the last line go after every line.
bool list_in_key_order = false;

// Whether key `b` may follow key `a` in that order.
bool keys_in_order(const char* a, const char* b) { return goes_before(a, b); }

// The same for two list lines, compared as their keys without making them. Neighbours often share
// a long start (a company's branches), which is skipped eight bytes at a time: bytes that are
// the same are the same in the keys too.
bool lines_in_order(const char* a, const char* b)
{
    const auto upper = [](char ch) {
        return static_cast<unsigned char>(ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch);
    };
    std::size_t i = 0;
    for (uint64_t x, y; i + 8 <= company_chars; i += 8) {
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y)
            break;
    }
    for (; i < company_chars; ++i)
        if (upper(a[i]) != upper(b[i]))
            return upper(a[i]) < upper(b[i]);
    return true;
}

// The contact file, about to be changed. The count tells the backup and the list that it was,
// also where its stamp cannot (two writes within one tick of a coarse file clock).
record_file contacts_to_change()
{
    ++contact_changes;
    return contacts();
}

long byte_of(uint32_t n, uint32_t size)
{
    return static_cast<long>(n - 1) * static_cast<long>(size);
}

uint32_t whole_records(dos_file& file, uint32_t size)
{
    return file.is_open() ? static_cast<uint32_t>(file.length() / size) : 0;
}

// Company texts are ordered byte for byte, as the C library compares them: a NUL ends a text.
int compare_company(const char* a, const char* b) { return std::strncmp(a, b, company_chars); }

// Reads records first..last of `data` in blocks, in ascending or descending order, handing each
// to `found(n, bytes)` until it says yes. Gives that number, or 0.
template <typename Found>
uint32_t find_record(dos_file& data, uint32_t first, uint32_t last, bool backwards, Found found)
{
    if (first < 1 || first > last)
        return 0;
    std::vector<char> block(static_cast<std::size_t>(block_records) * contact_size);
    uint32_t remaining = last - first + 1;
    while (remaining > 0) {
        uint32_t count = std::min(block_records, remaining);
        uint32_t start = backwards ? first + remaining - count : last - remaining + 1;
        std::size_t bytes = static_cast<std::size_t>(count) * contact_size;
        if (!data.seek(byte_of(start, contact_size)) || data.read(block.data(), bytes) != bytes)
            return 0;
        for (uint32_t k = 0; k < count; ++k) {
            uint32_t index = backwards ? count - 1 - k : k;
            if (found(start + index, block.data() + static_cast<std::size_t>(index) * contact_size))
                return start + index;
        }
        remaining -= count;
    }
    return 0;
}

// A line of the list file as its readers take it: carriage returns dropped, cut after 49
// characters, and whether a line feed ended it.
struct list_line {
    char text[company_chars];
    std::size_t length = 0;
    bool ended = false;
};

// Hands each line of the list file to `take` until it says no. Reads the file in large blocks.
template <typename Take>
void for_each_line(const char* name, Take take)
{
    dos_file list(name, "rb");
    if (!list.is_open())
        return;
    std::vector<char> block(list_block);
    list_line line;
    bool started = false;
    // Takes the characters of [from, to), a part of one line, as a reader keeps them.
    auto keep = [&](const char* from, const char* to) {
        started = started || from < to;
        const std::size_t room = company_chars - line.length;
        if (static_cast<std::size_t>(to - from) >= room && !std::memchr(from, '\r', room)) {
            std::memcpy(line.text + line.length, from, room);  // the usual line: one copy
            line.length = company_chars;
            return;
        }
        for (; from < to && line.length < company_chars; ++from)
            if (*from != '\r')
                line.text[line.length++] = *from;
    };
    while (std::size_t got = list.read(block.data(), block.size())) {
        const char* at = block.data();
        const char* const end = at + got;
        while (at < end) {
            const auto* feed = static_cast<const char*>(std::memchr(at, '\n', end - at));
            keep(at, feed ? feed : end);
            if (!feed)
                break;
            line.ended = true;
            if (!take(line))
                return;
            line = list_line{};
            started = false;
            at = feed + 1;
        }
    }
    if (started)
        take(line);
}

// Whether the list line of a record's company would equal the typed name, as check_duplicate
// compares them (a line is always 49 characters long).
bool same_as_list_line(const char* company, const char* name, std::size_t length)
{
    char line[line_size];
    make_list_line(company, line);
    return length == company_chars && std::memcmp(line, name, length) == 0;
}

// Whether `key` goes after the key of the list's last line (false for an empty list or one that
// cannot be read: the caller then walks the list).
bool goes_after_last_line(const char* key)
{
    dos_file list(list_file, "rb");
    const long length = list.is_open() ? list.length() : 0;
    char line[line_size], listed[company_chars];
    if (length < static_cast<long>(line_size) || !list.seek(length - static_cast<long>(line_size)) ||
        list.read(line, line_size) != line_size)
        return false;
    char text[company_chars + 1] = {};
    std::memcpy(text, line, company_chars);
    company_key(text, listed);
    return !goes_before(key, listed);
}

// Whether the records around record `n` of the contact file (n - 1, n, n + 1) stand in key order:
// after a change that placed record n, the whole file is in order if it was before.
bool in_key_order_around(uint32_t n)
{
    dos_file data(data_file, "rb");
    const uint32_t last = std::min(total + 1, whole_records(data, contact_size));
    char keys[3][company_chars];
    uint32_t got = 0;
    profile neighbour;
    for (uint32_t k = n > 1 ? n - 1 : 1; k <= std::min(n + 1, last); ++k) {
        if (!data.seek(byte_of(k, contact_size)) ||
            data.read(&neighbour, contact_size) != contact_size)
            return false;
        company_key(neighbour.company, keys[got]);
        if (got > 0 && !keys_in_order(keys[got - 1], keys[got]))
            return false;
        ++got;
    }
    return true;
}

// Where the list puts `company`: the number of the first line whose company it goes before, or
// one past the last line. This is the order the exchange tool's import places contacts in too.
uint32_t insertion_place(const char* company)
{
    char key[company_chars], listed[company_chars];
    company_key(company, key);
    if (list_in_key_order && goes_after_last_line(key))
        return total + 1;  // the usual add at the end, known without reading the list
    uint32_t count = 0, place = 0;
    for_each_line(list_file, [&](const list_line& line) {
        ++count;
        char text[company_chars + 1] = {};  // a line cut short is a shorter name
        std::memcpy(text, line.text, line.length);
        company_key(text, listed);
        if (!goes_before(key, listed))
            return true;
        place = count;
        return false;
    });
    return place != 0 ? place : total + 1;
}

// The number `record` takes when it replaces record c under its new company name. Compared
// byte for byte, so upper-case letters come before lower-case ones.
uint32_t new_place(uint32_t c)
{
    dos_file data(data_file, "rb");
    uint32_t last = std::min(total, whole_records(data, contact_size));
    if (c < 1 || c > last)
        return c;
    profile neighbour;
    auto company_of = [&](uint32_t n) {
        data.seek(byte_of(n, contact_size));
        if (data.read(&neighbour, contact_size) != contact_size)
            std::memcpy(neighbour.company, record.company, sizeof neighbour.company);
        return neighbour.company;
    };
    const char* name = record.company;
    if (c > 1 && compare_company(name, company_of(c - 1)) < 0) {
        uint32_t p = find_record(data, 1, c - 1, false, [&](uint32_t, const char* other) {
            return compare_company(other, name) > 0;
        });
        return p != 0 ? p : c;
    }
    if (c < last && compare_company(name, company_of(c + 1)) > 0) {
        uint32_t p = find_record(data, c + 1, last, true, [&](uint32_t, const char* other) {
            return compare_company(other, name) <= 0;
        });
        return p != 0 ? p : c;
    }
    return c;
}

// What the list depends on besides the contact file: its count, and whether the family is empty.
uint64_t list_records() { return static_cast<uint64_t>(new_data_file) << 32 | total; }

// The list stands as the last rebuild left it, for the contact file as it stands now.
bool list_is_current()
{
    return list_stale == 0 && list_made_from.made &&
           list_made_from == derived_stamp{true, dos_file_stamp(data_file),
                                           dos_file_stamp(list_file), contact_changes,
                                           list_records()};
}

// Writes the list lines of the open contact file from the start of the open list; `written`
// counts the bytes written.
bool write_list_lines(dos_file& data, dos_file& list, long& written)
{
    uint32_t last = std::min(total, whole_records(data, contact_size));
    std::vector<char> records(static_cast<std::size_t>(block_records) * contact_size);
    std::vector<char> lines(block_records * line_size);
    char before[line_size];  // the line before the block
    for (uint32_t first = 1; first <= last; first += block_records) {
        uint32_t count = std::min(block_records, last - first + 1);
        std::size_t bytes = static_cast<std::size_t>(count) * contact_size;
        if (data.read(records.data(), bytes) != bytes)
            return false;
        for (uint32_t k = 0; k < count; ++k) {
            char* line = lines.data() + k * line_size;
            make_list_line(records.data() + static_cast<std::size_t>(k) * contact_size, line);
            const char* previous = k > 0 ? line - line_size : first > 1 ? before : nullptr;
            if (previous && list_in_key_order && !lines_in_order(previous, line))
                list_in_key_order = false;
        }
        std::memcpy(before, lines.data() + (count - 1) * line_size, line_size);
        if (!list.write(lines.data(), count * line_size))
            return false;
        written += static_cast<long>(count * line_size);
    }
    return true;
}

// One change of the contact file as the list sees it: line `removed` of the old list taken out
// (0: none), and the line of `company` made line `inserted_at` of the new one (0: none).
struct list_edit {
    uint32_t old_count, new_count;
    uint32_t removed = 0;
    const char* company = nullptr;
    uint32_t inserted_at = 0;
};

// Rewrites, in place, only the lines of the list that `edit` moves, and cuts the list to its new
// length. False when the list is not `old_count` whole lines long or could not be written; a list
// cut short then holds only lines that were right (it ends before the first line that changed).
bool edit_list_file(const list_edit& edit)
{
    const uint32_t none = UINT32_MAX;
    const uint32_t first =
        std::min(edit.removed ? edit.removed : none, edit.company ? edit.inserted_at : none);
    // Lines after both places stand where they stood: with a line out and one in, only the
    // lines between change; otherwise every line after the first place moves.
    const uint32_t last_old =
        edit.removed && edit.company ? std::max(edit.removed, edit.inserted_at) : edit.old_count;
    dos_file list;
    if (first == none || !list.open_in_place(list_file, data_file_mode()) ||
        list.length() != static_cast<long>(edit.old_count * line_size))
        return false;
    const long from = static_cast<long>((first - 1) * line_size);
    std::vector<char> lines(last_old >= first ? (last_old - first + 1) * line_size : 0);
    bool whole =
        lines.empty() || (list.seek(from) && list.read(lines.data(), lines.size()) == lines.size());
    if (whole && edit.removed) {
        auto gone = lines.begin() + static_cast<long>((edit.removed - first) * line_size);
        lines.erase(gone, gone + line_size);
    }
    if (whole && edit.company) {
        char line[line_size];
        make_list_line(edit.company, line);
        lines.insert(lines.begin() + static_cast<long>((edit.inserted_at - first) * line_size),
                     line, line + line_size);
    }
    whole = whole && list.seek(from) && list.write(lines.data(), lines.size()) &&
            list.truncate(static_cast<long>(edit.new_count * line_size));
    if (!whole)
        list.truncate(from);
    return whole;
}

// After a change of the contact file: a list that was current before it is brought up to date by
// editing only the lines the change moved, and counts as made from the changed file; anything
// else leaves it stale for the next rebuild. `new_data_file` and the count after the change
// (`edit.new_count`, the count the caller leaves in `total`) are what the list stands for.
void follow_change(bool was_current, const list_edit& edit)
{
    list_stale = 1;
    list_made_from = derived_stamp{};
    const dos_stamp data = dos_file_stamp(data_file);
    if (!was_current || edit.new_count == 0 ||
        data.size / contact_size != static_cast<int64_t>(edit.new_count) || !edit_list_file(edit))
        return;
    list_made_from = {true, data, dos_file_stamp(list_file), contact_changes, edit.new_count};
    list_stale = 0;
    // Taking a line out keeps the order; a line put in keeps it if its neighbours do.
    if (edit.company)
        list_in_key_order = list_in_key_order && in_key_order_around(edit.inserted_at);
}

}  // namespace

void load_record(uint32_t n)
{
    read_record(contacts(), n, &record);
    terminate_strings(record);
}

contact_reader::contact_reader() : file_(data_file, "rb") {}

bool contact_reader::next(profile& out)
{
    if (end_ - at_ < contact_size) {
        if (!file_.is_open())
            return false;
        // A read cut short leaves part of a record: it goes first in the next block.
        block_.resize(static_cast<std::size_t>(block_records) * contact_size);
        const std::size_t kept = end_ - at_;
        std::memmove(block_.data(), block_.data() + at_, kept);
        end_ = kept + file_.read(block_.data() + kept, block_.size() - kept);
        at_ = 0;
        if (end_ < contact_size)
            return false;
    }
    std::memcpy(&out, block_.data() + at_, contact_size);
    at_ += contact_size;
    terminate_strings(out);
    return true;
}

bool save_record()
{
    if (!family_changeable())
        return false;
    if (new_data_file == 1) {
        if (!insert_record(contacts_to_change(), 1, &record))
            return false;
        new_data_file = 0;
        list_stale = 1;
        return true;
    }
    // The place comes from the list, so it must be the list of this very file: a change is
    // refused rather than made on a stale one (the failed rebuild has shown its FILE ERROR).
    if (!list_companies())
        return false;
    uint32_t c = insertion_place(record.company);
    if (!insert_record(contacts_to_change(), c, &record))
        return false;
    current = c;
    // The caller counts the new contact in `total`.
    follow_change(true, {total, total + 1, 0, record.company, c});
    return true;
}

bool rewrite_record()
{
    if (!family_changeable())
        return false;
    // The list holds only the companies: an edit that keeps the company keeps a current list
    // current, and saves its rebuild.
    profile old;
    bool list_kept = list_is_current() && read_record(contacts(), current, &old) &&
                     std::memcmp(old.company, record.company, company_chars) == 0;
    if (!write_record(contacts_to_change(), current, &record))
        return false;
    if (list_kept) {
        list_made_from.source = dos_file_stamp(data_file);
        list_made_from.changes = contact_changes;
    }
    return true;
}

bool move_record()
{
    critical_section contact_and_events;  // the events are renamed before a TERM ends the run
    if (!family_changeable())
        return false;
    profile old;
    if (!read_record(contacts(), current, &old))
        return false;
    uint32_t p = new_place(current);
    // The intent goes to the disk first: a crash after the contact file took the new name and
    // before every event followed is finished when the family is next opened.
    if (!write_rename_journal(journal_file, {current, old, p, record}))
        return false;
    const bool list_was_current = list_is_current();
    bool written = p == current ? write_record(contacts_to_change(), current, &record)
                                : change_records(contacts_to_change(), {current, &record, p});
    if (!written) {
        clear_rename_journal(journal_file);
        return false;
    }
    follow_change(list_was_current, {total, total, current, record.company, p});
    current = p;
    // The events follow only once the contact carries its new name, so a failed write leaves
    // contact and events agreeing on the old one. If they cannot all be renamed now, the journal
    // stays and the next opening of the family finishes them.
    if (rename_events(old.company, record.company))
        clear_rename_journal(journal_file);
    return true;
}

bool delete_record()
{
    if (!family_changeable())
        return false;
    const bool list_was_current = list_is_current();
    if (current < 1 || current > total ||
        !change_records(contacts_to_change(), {current, nullptr, 0}))
        return false;
    follow_change(list_was_current, {total, total - 1, current});
    --total;
    if (current > total)
        current = total;
    if (total == 0)
        new_data_file = 1;
    else
        load_record(total);
    return true;
}

bool list_companies()
{
    if (family_read_only == 1)
        return false;  // its contact file cannot change either; nothing to say at every refresh
    critical_section whole_list;
    if (list_is_current())
        return true;
    list_stale = 1;
    list_made_from = derived_stamp{};
    dos_file data;
    if (new_data_file == 0 && !data.open(data_file, "rb"))
        return false;  // the list is left as it was: no list is better than an empty one
    // Stamped before it is read: a change made meanwhile shows as another stamp next time.
    const dos_stamp source = new_data_file == 1 ? dos_file_stamp(data_file) : data.stamp();
    dos_file list;
    if (!list.open_in_place(list_file, data_file_mode()))
        return false;
    long written = 0;
    list_in_key_order = true;  // until two lines are found out of order
    bool whole = new_data_file == 1 || write_list_lines(data, list, written);
    // Cut to what was written on every path: after a failure too the file never holds new lines
    // followed by old ones.
    if (!list.truncate(written) || !whole)
        return false;
    list_made_from = {true, source, list.stamp(), contact_changes, list_records()};
    list_stale = 0;
    return true;
}

uint32_t find_company(const char* company)
{
    const char* end = static_cast<const char*>(std::memchr(company, '\0', company_chars));
    std::size_t length = end ? static_cast<std::size_t>(end - company) : company_chars;
    uint32_t found = 0;
    if (!list_is_current() && (family_read_only == 1 || !list_companies())) {
        // No list to trust: the contact file itself answers.
        dos_file data(data_file, "rb");
        found = find_record(
            data, 1, std::min(total, whole_records(data, contact_size)), false,
            [&](uint32_t, const char* other) { return same_as_list_line(other, company, length); });
    } else {
        uint32_t count = 0;
        for_each_line(list_file, [&](const list_line& line) {
            ++count;
            if (count > total)
                return false;
            if (line.length != length || std::memcmp(line.text, company, length) != 0)
                return true;
            found = count;
            return false;
        });
    }
    return found;
}

uint32_t check_duplicate()
{
    uint32_t found = find_company(record.company);
    if (found != 0)
        help_scr = duplicate_help;
    return found;
}

unsigned data_file_mode()
{
    unsigned mode = dos_file_mode(data_file);
    return mode != 0 ? mode : dos_new_file_bits;
}

bool copy_file(const char* from_name, const char* to_name)
{
    // Through a new file and a rename: a copy that fails (a full disk) leaves the old one whole.
    return copy_over(from_name, to_name);
}

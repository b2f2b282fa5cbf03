#include "core/rename_journal.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <type_traits>
#include <vector>

#include "core/company_order.h"
#include "core/record_file.h"
#include "core/records.h"
#include "core/text.h"
#include "platform/files.h"
#include "platform/termination.h"

namespace {
// The journal as the program wrote it before it kept the records: the two company fields, each
// with its NUL. One may still be on the disk from a crash under that version, and is settled by
// the names alone.
struct names_intent {
    char old_name[company_chars + 1];
    char new_name[company_chars + 1];
};
static_assert(sizeof(names_intent) == 100);

// The journal's bytes: a mark no names-only journal can start with (a company field holds no
// control characters), then the rename.
constexpr char record_mark[8] = {'\x01', 'Q', 'M', 'R', 'E', 'N', '\x02', '\0'};
struct records_intent {
    char mark[sizeof record_mark];
    uint32_t from, to;
    profile before, after;
};
static_assert(std::is_trivially_copyable_v<records_intent>);

std::string company_of(const profile& rec) { return field_text(rec.company, company_chars); }

// Whether any contact of the file has the company `name`.
bool has_company(const std::string& contact_file, const char* name, bool& readable)
{
    dos_file in(contact_file, "rb");
    readable = in.is_open() || in.error() == ENOENT;
    constexpr std::size_t block_records = 608;
    std::vector<profile> block(block_records);
    while (in.is_open()) {
        std::size_t got = in.read(block.data(), block.size() * sizeof(profile)) / sizeof(profile);
        for (std::size_t k = 0; k < got; ++k)
            if (std::memcmp(block[k].company, name, company_chars) == 0)
                return true;
        if (got < block_records)
            break;
    }
    return false;
}

// What the contact file shows of a rename.
enum class shown { renamed, not_renamed, neither, unreadable };

// True when record `n` of the open file is `expected`, byte for byte.
bool record_is(dos_file& in, uint32_t n, const profile& expected)
{
    profile rec;
    return n >= 1 && in.seek(static_cast<long>(n - 1) * static_cast<long>(sizeof rec)) &&
           in.read(&rec, sizeof rec) == sizeof rec && std::memcmp(&rec, &expected, sizeof rec) == 0;
}

// The new record at its new number is the rename made; the old record still at its old number
// is the crash before the contact file changed.
shown what_is_shown(const std::string& contact_file, const records_intent& intent)
{
    dos_file in(contact_file, "rb");
    if (!in.is_open() && in.error() != ENOENT)
        return shown::unreadable;
    if (record_is(in, intent.to, intent.after))
        return shown::renamed;
    return record_is(in, intent.from, intent.before) ? shown::not_renamed : shown::neither;
}

// The rename the names-only journal names, with what the contact file shows of it: some contact
// with the new name counts as the rename made.
shown what_is_shown(const std::string& contact_file, const names_intent& intent)
{
    bool readable = true;
    bool renamed = has_company(contact_file, intent.new_name, readable);
    return !readable ? shown::unreadable : renamed ? shown::renamed : shown::not_renamed;
}

// Finishes, drops or leaves the rename by what the contact file shows; the journal goes unless
// it must be tried again.
journal_outcome settle(const std::string& journal, const std::string& event_file, shown state,
                       const char* old_name, const char* new_name)
{
    if (state == shown::unreadable)
        return journal_outcome::failed;
    if (state == shown::renamed && !rename_company_events(event_file, old_name, new_name))
        return journal_outcome::failed;  // kept, to be finished another time
    if (!clear_rename_journal(journal))
        return journal_outcome::failed;
    return state == shown::renamed       ? journal_outcome::finished
           : state == shown::not_renamed ? journal_outcome::dropped
                                         : journal_outcome::unproven;
}
}  // namespace

bool write_rename_journal(const std::string& journal, const contact_rename& rename)
{
    records_intent intent{};
    std::memcpy(intent.mark, record_mark, sizeof record_mark);
    intent.from = rename.from;
    intent.to = rename.to;
    intent.before = rename.before;
    intent.after = rename.after;
    return replace_own_file(journal, &intent, sizeof intent);
}

bool clear_rename_journal(const std::string& journal)
{
    return !dos_exists(journal) || dos_remove(journal);
}

bool rename_company_events(const std::string& event_file, const char* old_name,
                           const char* new_name)
{
    critical_section whole_rename;
    dos_file file;
    if (!file.open(event_file, "r+b"))
        return file.error() == ENOENT;
    const uint32_t last = static_cast<uint32_t>(file.length() / static_cast<long>(sizeof(e)));
    constexpr uint32_t block_events = 256 * 1024 / sizeof(e);  // about 256 KiB a read
    std::vector<e> block(block_events);
    bool changed = false;
    for (uint32_t first = 1; first <= last; first += block_events) {
        uint32_t count = std::min(block_events, last - first + 1);
        const long at = static_cast<long>(first - 1) * static_cast<long>(sizeof(e));
        std::size_t bytes = static_cast<std::size_t>(count) * sizeof(e);
        if (!file.seek(at) || file.read(block.data(), bytes) != bytes)
            return false;
        for (uint32_t k = 0; k < count; ++k) {
            e& event_record = block[k];
            if (std::memcmp(event_record.company, old_name, company_chars) != 0)
                continue;
            std::memcpy(event_record.company, new_name, company_chars);
            event_record.company[company_chars] = '\0';
            if (!file.seek(at + static_cast<long>(k * sizeof(e))) ||
                !file.write(&event_record, sizeof(e)))
                return false;
            changed = true;
        }
    }
    // The journal goes once this returns: the renamed events must be on the disk by then, or a
    // power cut could leave neither the journal nor the events' new name.
    return !changed || (file.sync() && dos_sync_dir_of(event_file));
}

journal_result resolve_rename_journal(const std::string& journal, const std::string& contact_file,
                                      const std::string& event_file)
{
    journal_result result;
    if (dos_is_link(journal)) {
        // The program writes its journal as a plain file only: a link is someone else's, and
        // what it leads to is neither read as a rename nor changed.
        dos_remove(journal);
        return result;
    }
    records_intent intent{};
    std::size_t got = 0;
    {
        dos_file in(journal, "rb");
        if (!in.is_open())
            return result;
        if (!in.is_own(contact_file)) {
            // Anyone may put a file of this name in a directory they share: what neither this
            // user nor the family's owner wrote is no rename of theirs, and not theirs to remove.
            result.outcome = journal_outcome::foreign;
            result.owner = in.owner_name();
            return result;
        }
        // One byte more than either layout: a longer file is neither.
        char bytes[sizeof intent + 1];
        got = in.read(bytes, sizeof bytes);
        std::memcpy(&intent, bytes, std::min(got, sizeof intent));
    }
    if (got == sizeof(names_intent)) {
        names_intent names{};
        std::memcpy(&names, &intent, sizeof names);
        names.old_name[company_chars] = names.new_name[company_chars] = '\0';
        result.old_name = field_text(names.old_name, sizeof names.old_name);
        result.new_name = field_text(names.new_name, sizeof names.new_name);
        result.outcome = settle(journal, event_file, what_is_shown(contact_file, names),
                                names.old_name, names.new_name);
        return result;
    }
    if (got != sizeof intent || std::memcmp(intent.mark, record_mark, sizeof record_mark) != 0) {
        // Written whole or not at all, so anything else can only be damage: nothing to settle.
        result.outcome =
            clear_rename_journal(journal) ? journal_outcome::dropped : journal_outcome::failed;
        return result;
    }
    result.old_name = company_of(intent.before);
    result.new_name = company_of(intent.after);
    result.outcome = settle(journal, event_file, what_is_shown(contact_file, intent),
                            intent.before.company, intent.after.company);
    return result;
}

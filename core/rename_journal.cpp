/*
 * Carries a company rename from the contact file over to the event file, with a small journal as
 * the memory between the two. A caller writes the journal, changes the contact file, renames the
 * events and clears the journal, in that order. After an interruption resolve_rename_journal looks
 * for the new name among the contacts: if it is there the event pass runs again, otherwise only
 * the journal goes. Names are compared as raw 49-byte fields, padding included.
 */
#include "core/rename_journal.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "core/record_file.h"
#include "core/records.h"
#include "core/text.h"
#include "platform/files.h"
#include "platform/termination.h"

namespace {
constexpr std::size_t company_chars = sizeof(profile::company) - 1;

// The journal's bytes: the two company fields, each with its NUL.
struct rename_intent {
    char old_name[company_chars + 1];
    char new_name[company_chars + 1];
};
// The struct is written and read back as raw bytes, so its layout is the file format.
static_assert(sizeof(rename_intent) == 100);

std::string trimmed(const char* field)
{
    return {field, static_cast<std::size_t>(find_end(field))};
}

// Whether any contact of the file has the company `name`.
bool has_company(const std::string& contact_file, const char* name, bool& readable)
{
    dos_file in(contact_file, "rb");
    // A missing contact file counts as readable with no contacts. Any other open failure must not
    // pass for "name not found", or a rename still pending would be dropped.
    readable = in.is_open() || in.error() == ENOENT;
    constexpr std::size_t block_records = 608;
    std::vector<profile> block(block_records);
    while (in.is_open()) {
        // The division drops a partial record at the tail. A file of exactly 608 records fills the
        // first block; the next read gets 0 and ends the loop.
        std::size_t got = in.read(block.data(), block.size() * sizeof(profile)) / sizeof(profile);
        for (std::size_t k = 0; k < got; ++k)
            if (std::memcmp(block[k].company, name, company_chars) == 0)
                return true;
        if (got < block_records)
            break;
    }
    return false;
}
}  // namespace

bool write_rename_journal(const std::string& journal, const char* old_name, const char* new_name)
{
    // Zeroed first, as the copies fill 49 bytes and leave each final NUL alone. Both names must
    // have 49 readable bytes.
    rename_intent intent{};
    std::memcpy(intent.old_name, old_name, company_chars);
    std::memcpy(intent.new_name, new_name, company_chars);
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
    // With 2148 events to a block, 5000 events are read from 1, 2149 and 4297, the last block
    // holding 704.
    for (uint32_t first = 1; first <= last; first += block_events) {
        uint32_t count = std::min(block_events, last - first + 1);
        const long at = static_cast<long>(first - 1) * static_cast<long>(sizeof(e));
        std::size_t bytes = static_cast<std::size_t>(count) * sizeof(e);
        // Seeks for each block, because the writes below move the file position.
        if (!file.seek(at) || file.read(block.data(), bytes) != bytes)
            return false;
        for (uint32_t k = 0; k < count; ++k) {
            e& event_record = block[k];
            // Events already renamed no longer match, so a pass that stopped halfway can be run
            // again from the start.
            if (std::memcmp(event_record.company, old_name, company_chars) != 0)
                continue;
            std::memcpy(event_record.company, new_name, company_chars);
            event_record.company[company_chars] = '\0';
            if (!file.seek(at + static_cast<long>(k * sizeof(e))) ||
                !file.write(&event_record, sizeof(e)))
                return false;
        }
    }
    return true;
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
    rename_intent intent{};
    {
        dos_file in(journal, "rb");
        if (!in.is_open())
            return result;
        if (in.read(&intent, sizeof intent) != sizeof intent) {
            // Written whole or not at all, so a short one can only be damage: nothing to settle.
            result.outcome =
                clear_rename_journal(journal) ? journal_outcome::dropped : journal_outcome::failed;
            return result;
        }
    }
    // These bytes come from the disk, so both names are ended before they are used as strings.
    intent.old_name[company_chars] = intent.new_name[company_chars] = '\0';
    result.old_name = trimmed(intent.old_name);
    result.new_name = trimmed(intent.new_name);
    bool readable = true;
    bool renamed = has_company(contact_file, intent.new_name, readable);
    if (!readable) {
        result.outcome = journal_outcome::failed;
        return result;
    }
    // The events must be done before the journal goes: it is the sole record of the old name.
    if (renamed && !rename_company_events(event_file, intent.old_name, intent.new_name)) {
        result.outcome = journal_outcome::failed;  // kept, to be finished another time
        return result;
    }
    if (!clear_rename_journal(journal)) {
        result.outcome = journal_outcome::failed;
        return result;
    }
    result.outcome = renamed ? journal_outcome::finished : journal_outcome::dropped;
    return result;
}

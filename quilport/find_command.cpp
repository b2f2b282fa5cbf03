// quilport.exe find: the contacts that hold a text, for a script or a mail program's query.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/record_search.h"
#include "core/records.h"
#include "platform/files.h"
#include "quilport/commands.h"
#include "quilport/messages.h"
#include "quilport/text_codec.h"

namespace {
// What find_contacts returns: 0 when at least one line was found, 1 when none was, 2 when the
// search could not be done. A caller can so tell an empty result from a failure.
constexpr int found_some = 0, found_none = 1, failed = 2;

// A field without the blanks around it, as UTF-8.
std::string text_of(const char* field, std::size_t size)
{
    // `size` counts a terminator that is no text, so the view covers one character less. It does
    // not stop at a zero byte.
    std::string_view text(field, size - 1);
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return "";
    return code_page_to_utf8(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// Takes the size from the array itself; a pointer into the middle of a field, as put_addresses
// has, needs the form above.
template <std::size_t size>
std::string text_of(const char (&field)[size])
{
    return text_of(field, size);
}

// Company, contact person, phone and city.
void put_line(std::string& out, const profile& rec)
{
    out += text_of(rec.company) + '\t' + text_of(rec.contact) + '\t' + text_of(rec.phone) + '\t' +
           text_of(rec.city) + '\n';
}

// One line for each notes row that starts with "E-mail: ": the address, the name (the contact
// person, or the company when there is none) and the company. Gives how many.
int put_addresses(std::string& out, const profile& rec)
{
    constexpr std::size_t row = 49;
    constexpr std::string_view label = "E-mail: ";
    int lines = 0;
    // The strict comparison leaves at least one byte of the notes behind the last row read, the
    // place of their terminator.
    for (std::size_t at = 0; at + row < sizeof rec.notes; at += row) {
        if (std::string_view(rec.notes + at, label.size()) != label)
            continue;
        // A row has no terminator of its own, so one is added to the size for text_of to take off
        // again: 49 - 8 + 1 = 42 passed, 41 characters read, up to the row's end.
        const std::string address = text_of(rec.notes + at + label.size(), row - label.size() + 1);
        if (address.empty())
            continue;
        const std::string person = text_of(rec.contact);
        out += address + '\t' + (person.empty() ? text_of(rec.company) : person) + '\t' +
               text_of(rec.company) + '\n';
        ++lines;
    }
    return lines;
}

bool put_out(const std::string& text)
{
    // Buffered output may fail only when it is flushed, so the flush counts as part of the write.
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
           std::fflush(stdout) == 0;
}

int fail(const std::string& message)
{
    say_error(message);
    return failed;
}
}  // namespace

int find_contacts(const find_request& request)
{
    const family_paths& paths = request.paths;
    if (!dos_exists(paths.data_dir))
        return fail("no data directory " + paths.data_dir);
    std::vector<std::string> folds;
    // The records hold code page bytes, so the text sought is brought into the same code page
    // before it is compared.
    const search_text text(utf8_to_code_page(to_utf8(request.text), folds));
    dos_file file;
    uint32_t count = 0;
    if (dos_exists(paths.contacts())) {
        if (!file.open_regular(paths.contacts()))
            return fail("cannot read " + paths.contacts());
        // The division drops a part of a record at the file's end: three records and ten bytes
        // count as 3.
        count = static_cast<uint32_t>(file.length() / static_cast<long>(sizeof(profile)));
    } else if (!dos_exists(paths.events()) && !dos_exists(paths.list())) {
        // A family with events or a company list but no contact file still exists: it goes on with
        // a count of 0 and ends as nothing found.
        return fail("no family " + paths.family + " in " + paths.data_dir);
    }
    std::string lines;
    int matched = 0;
    auto take = [&](uint32_t, const char* bytes) {
        profile rec;
        std::memcpy(&rec, bytes, sizeof rec);
        terminate_strings(rec);
        if (request.mutt) {
            // Here `matched` counts addresses, not contacts, so a contact that matches but has no
            // E-mail row adds nothing, and a search that finds only such contacts returns 1.
            matched += put_addresses(lines, rec);
        } else {
            put_line(lines, rec);
            ++matched;
        }
        return true;
    };
    // With a count of 0 the search is not called, as `file` may never have been opened.
    const bool whole = count == 0 || search_records(file, contact_layout, text, 1, count, take);
    if (!whole)
        return fail("cannot read " + paths.contacts());
    // Mutt takes the first line of a query's answer as a message and not as an address. It is put
    // in front last because it needs the final count.
    if (request.mutt)
        lines = "Quillmar family " + paths.family + ": " + std::to_string(matched) +
                (matched == 1 ? " address" : " addresses") + " for \"" + to_utf8(request.text) +
                "\"\n" + lines;
    if (!put_out(lines))
        return fail("cannot write the standard output");
    return matched > 0 ? found_some : found_none;
}

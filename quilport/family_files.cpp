#include "quilport/family_files.h"

#include <cctype>

#include "core/company_order.h"
#include "platform/files.h"

namespace {
template <typename Record>
std::vector<Record> read_all(const std::string& name)
{
    dos_file file(name, "rb");
    if (!file.is_open())
        return {};
    std::vector<Record> records(static_cast<std::size_t>(file.length()) / sizeof(Record));
    std::size_t bytes = records.size() * sizeof(Record);
    if (file.read(records.data(), bytes) != bytes)
        return {};
    return records;
}
}  // namespace

std::string with_separator(std::string dir)
{
    if (!dir.empty() && dir.back() != '\\' && dir.back() != '/')
        dir +=
            dir.find('/') != std::string::npos && dir.find('\\') == std::string::npos ? '/' : '\\';
    return dir;
}

std::vector<profile> read_contacts(const family_paths& paths)
{
    std::vector<profile> records = read_all<profile>(paths.contacts());
    for (profile& rec : records)
        terminate_strings(rec);
    return records;
}

std::vector<e> read_events(const family_paths& paths)
{
    std::vector<e> records = read_all<e>(paths.events());
    for (e& ev : records) {
        ev.date[12] = ev.company[49] = ev.comment[58] = '\0';
    }
    return records;
}

bool write_list(const family_paths& paths, const std::vector<profile>& records)
{
    std::string lines(records.size() * list_line_size, ' ');
    for (std::size_t i = 0; i < records.size(); ++i)
        make_list_line(records[i].company, lines.data() + i * list_line_size);
    dos_file list(paths.list(), "wb");
    return list.is_open() && list.write(lines.data(), lines.size());
}

// The family lock of the contact manager comes with the reliability work; until it does,
// nothing here can tell that quillmar.exe has the family open, and the import goes ahead.
family_lock::family_lock(const family_paths&) : held_(true) {}

#include "quillmar/families/family_list.h"

#include <algorithm>
#include <cctype>

#include "core/settings_slots.h"
#include "core/text.h"
#include "platform/files.h"
#include "quillmar/state.h"
#include "quillmar/store/contact_store.h"

namespace {
// Line lengths the files are read with: a name and its extension, a base name.
constexpr std::size_t found_line = 14;
constexpr std::size_t name_line = 17;

std::string in_data_dir(const char* name) { return std::string(data_dir) + name; }
std::string families_file() { return in_data_dir("families"); }
std::string families_tmp() { return in_data_dir("families.tmp"); }

// A found file belongs to a family when it is exactly a family name, a dot and its extension.
bool family_file(const std::string& name)
{
    std::size_t dot = name.find('.');
    return dot != std::string::npos && name.find('.', dot + 1) == std::string::npos &&
           is_family_name(std::string_view(name).substr(0, dot));
}

std::vector<std::string> read_lines(const std::string& file_name, std::size_t max)
{
    std::vector<std::string> lines;
    dos_file in(file_name, "r");
    for (std::string line; in.read_line(line, max);)
        lines.push_back(line);
    return lines;
}

// The three files are the program's own: a link or a pipe planted under one of their names is
// replaced, never written through, and another user's file there is never written into. They
// name the families, and are kept as private as the contact file.
bool write_lines(const std::string& file_name, const std::vector<std::string>& lines)
{
    dos_file out;
    if (!out.open_scratch(file_name, "w", static_cast<int>(data_file_mode())))
        return false;
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return out.write_text(text);
}

// Every family file of the data directory, "*.dat" first, then "*.evn", in upper case.
std::vector<std::string> found_files()
{
    std::vector<std::string> found;
    for (const char* pattern : {"*.dat", "*.evn"})
        for (const std::string& name : dos_find(data_dir, pattern))
            if (family_file(name))
                found.push_back(upper(name));
    return found;
}

// A data directory this user may only read cannot take the list files, and one left there from
// before may be stale: the families are then listed straight from the directory, with no FILE
// ERROR for files nobody asked to write.
bool lists_written() { return dos_writable(data_dir); }

std::vector<std::string> records_in_memory()
{
    std::vector<std::string> records;
    for (const std::string& name : found_files())
        records.push_back(name.substr(0, name.find('.')));
    std::sort(records.begin(), records.end());
    records.erase(std::unique(records.begin(), records.end()), records.end());
    for (std::string& record : records)
        record.resize(family_name_cells, ' ');
    return records;
}
}  // namespace

void list_data_families()
{
    if (!lists_written())
        return;
    // Each step reads what the one before wrote: a file that could not be written (another
    // user's under that name) is not read back as this user's, and the families file stays as
    // it was.
    if (!write_lines(families_tmp(), found_files()))
        return;
    std::vector<std::string> bases;
    for (const std::string& line : read_lines(families_tmp(), found_line))
        bases.push_back(line.substr(0, line.find('.')));
    if (write_lines(temp_file, bases) && sort_dir())
        add_spaces();
}

// The names are at most eight characters, so even thousands of families fit in memory at once;
// one sort takes the place of repeated passes over the two files.
bool sort_dir()
{
    std::vector<std::string> names = read_lines(temp_file, name_line);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return write_lines(families_tmp(), names) && write_lines(temp_file, names);
}

void add_spaces()
{
    std::vector<std::string> records;
    for (std::string name : read_lines(families_tmp(), found_line)) {
        name.resize(family_name_cells, ' ');
        records.push_back(name);
    }
    write_lines(families_file(), records);
}

int get_families()
{
    if (!lists_written())
        return static_cast<int>(records_in_memory().size());
    dos_file in(families_file(), "rb");
    if (!in.is_open())
        return 0;
    return static_cast<int>(in.length() / family_record_size);
}

std::vector<std::string> read_families(int first, int count)
{
    if (!lists_written()) {
        std::vector<std::string> all = records_in_memory();
        if (first < 1 || count < 1 || first > static_cast<int>(all.size()))
            return {};
        auto from = all.begin() + (first - 1);
        return {from, from + std::min<std::ptrdiff_t>(count, all.end() - from)};
    }
    std::vector<std::string> records;
    dos_file in(families_file(), "rb");
    if (!in.is_open() || first < 1 || !in.seek(static_cast<long>(first - 1) * family_record_size))
        return records;
    for (int k = 0; k < count; ++k) {
        char bytes[family_record_size];
        if (in.read(bytes, sizeof bytes) != sizeof bytes)
            break;
        records.emplace_back(bytes, family_name_cells);
    }
    return records;
}

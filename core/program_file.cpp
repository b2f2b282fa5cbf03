#include "core/program_file.h"

#include <cerrno>

#include <unistd.h>

#include "platform/files.h"
#include "platform/termination.h"

namespace {
std::string read_whole(dos_file& in)
{
    long length = in.length();
    std::string bytes(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    bytes.resize(in.read(bytes.data(), bytes.size()));
    return bytes;
}

// True when `image` (bytes from file offset `first`) holds every slot of the block with the NUL
// after each text.
bool holds_block(const std::string& image, long first, const program_settings& program)
{
    if (first > program.base || first + static_cast<long>(image.size()) < program.end())
        return false;
    for (const settings_slot& slot : program.slots)
        if (slot.kind != slot_kind::word && image[slot.offset + slot.width - first] != '\0')
            return false;
    return true;
}

std::string directory_of(const std::string& host_path)
{
    std::size_t slash = host_path.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : host_path.substr(0, slash);
}

// Opens the file at `target` and holds its lock. A writer that was waiting for the lock finds
// the name given to its successor, and takes the lock of that one.
bool open_locked(dos_file& original, const std::string& target)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (!original.open(target, "rb") || !original.lock())
            return false;
        if (original.is_file_at(target))
            return true;
    }
    return false;
}

bool apply(std::string& image, const program_settings& program,
           std::span<const slot_change> changes)
{
    for (const slot_change& change : changes) {
        if (change.id < 0 || change.id >= static_cast<int>(program.slots.size()) ||
            change.bytes.size() > static_cast<std::size_t>(slot_writable(program[change.id])))
            return false;
        image.replace(static_cast<std::size_t>(program[change.id].offset), change.bytes.size(),
                      change.bytes);
    }
    return true;
}

// Writes `image` under a new name beside `target` and renames it over `target`.
bool replace_with(const std::string& target, const std::string& image, int mode)
{
    std::string copy_name;
    dos_file copy;
    for (int attempt = 0; attempt < 100 && !copy.is_open(); ++attempt) {
        copy_name = program_copy_name(target, attempt);
        if (!copy.open(copy_name, "wbx") && errno != EEXIST)
            return false;
    }
    if (!copy.is_open())
        return false;
    bool whole = copy.write(image.data(), image.size()) && copy.set_mode(mode) && copy.sync();
    copy.close();
    if (!whole || !dos_replace(copy_name, target)) {
        dos_remove(copy_name);
        return false;
    }
    return true;
}
}  // namespace

std::string program_copy_name(const std::string& target, int attempt)
{
    std::size_t slash = target.find_last_of('/');
    std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    return dir + "." + name + "." + std::to_string(getpid()) + "." + std::to_string(attempt) +
           ".new";
}

bool read_slots(const std::string& path, const program_settings& program, slot_values& values)
{
    dos_file in(path, "rb");
    std::string block(program.size(), '\0');
    if (!in.is_open() || !in.seek(program.base))
        return false;
    block.resize(in.read(block.data(), block.size()));
    if (!holds_block(block, program.base, program))
        return false;
    values.clear();
    for (const settings_slot& slot : program.slots)
        values.push_back(block.substr(static_cast<std::size_t>(slot.offset - program.base),
                                      static_cast<std::size_t>(slot.width)));
    return true;
}

slot_write write_slots(const std::string& path, const program_settings& program,
                       std::span<const slot_change> changes)
{
    std::string target = dos_real_path(path);
    if (target.empty())
        return slot_write::unreadable;
    // The rename needs only the directory's permission: the file's own is asked first, so that
    // a program file the user made read-only stays as it is.
    if (!dos_may_write(target) || !dos_may_write(directory_of(target)))
        return slot_write::not_permitted;
    dos_file original;
    if (!open_locked(original, target))
        return slot_write::unreadable;
    std::string before = read_whole(original);
    if (!holds_block(before, 0, program))
        return slot_write::unreadable;
    std::string after = before;
    if (!apply(after, program, changes))
        return slot_write::failed;
    if (after == before)
        return slot_write::unchanged;
    critical_section whole_file;
    return replace_with(target, after, original.mode()) ? slot_write::written : slot_write::failed;
}

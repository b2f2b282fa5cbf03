#include "core/program_file.h"

#include <cerrno>
#include <vector>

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
        if (!original.open_regular(target) || !original.lock())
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

// Writes `image` with `mode` under a new name beside `target`, flushed to the disk; the name,
// or "" (errno set) when no whole copy could be made.
std::string write_copy(const std::string& target, const std::string& image, int mode)
{
    std::string copy_name;
    dos_file copy;
    for (int attempt = 0; attempt < 100 && !copy.is_open(); ++attempt) {
        copy_name = program_copy_name(target, attempt);
        if (!copy.open(copy_name, "wbx") && errno != EEXIST)
            return "";
    }
    if (!copy.is_open())
        return "";
    bool whole = copy.write(image.data(), image.size()) && copy.set_mode(mode) && copy.sync();
    int error = errno;
    copy.close();
    if (!whole) {
        dos_remove(copy_name);
        errno = error;
        return "";
    }
    return copy_name;
}

// A second name for the original, so that it can be put back after its copy has replaced it:
// a link where the disk allows one, else a copy of its bytes.
std::string keep_original(const std::string& target, const std::string& image, int mode)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = program_copy_name(target, attempt) + ".old";
        if (dos_link(target, name))
            return name;
        if (errno != EEXIST)
            break;
    }
    return write_copy(target, image, mode);
}

// One file of a save on its way: its lock held, its copy (and the original's second name)
// written, until every copy has taken its name or every one has been removed.
struct staged_file {
    std::string target;
    dos_file original;
    std::string before;
    std::string copy;  // "" when the file needs no change
    std::string kept;  // the original's second name, "" when none is needed
    bool replaced = false;
};

// Opens, checks and reads one file and writes its copy; slot_write::written when the copy is
// ready, unchanged when none is needed.
slot_write stage(const program_rewrite& file, staged_file& staged, int& error)
{
    staged.target = dos_real_path(file.path);
    if (staged.target.empty()) {
        error = ENOENT;
        return slot_write::unreadable;
    }
    // The rename needs only the directory's permission: the file's own is asked first, so that
    // a program file the user made read-only stays as it is.
    if (!dos_may_write(staged.target) || !dos_may_write(directory_of(staged.target))) {
        error = EACCES;
        return slot_write::not_permitted;
    }
    if (!open_locked(staged.original, staged.target)) {
        if (staged.original.error() == not_a_plain_file) {
            error = not_a_plain_file;
            return slot_write::not_a_file;
        }
        error = errno != 0 ? errno : ENOENT;
        return slot_write::unreadable;
    }
    staged.before = read_whole(staged.original);
    if (!holds_block(staged.before, 0, file.program)) {
        error = ENOEXEC;
        return slot_write::unreadable;
    }
    std::string after = staged.before;
    if (!apply(after, file.program, file.changes)) {
        error = EINVAL;
        return slot_write::failed;
    }
    if (after == staged.before)
        return slot_write::unchanged;
    errno = 0;
    staged.copy = write_copy(staged.target, after, staged.original.mode());
    if (staged.copy.empty()) {
        error = errno != 0 ? errno : EIO;
        return slot_write::failed;
    }
    return slot_write::written;
}

// Takes back what a save that stopped had done: originals back under their names, copies gone.
void undo(std::vector<staged_file>& files)
{
    for (auto file = files.rbegin(); file != files.rend(); ++file) {
        if (file->replaced)
            dos_replace(file->kept, file->target);
        else if (!file->kept.empty())
            dos_remove(file->kept);
        if (!file->copy.empty() && !file->replaced)
            dos_remove(file->copy);
    }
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
    dos_file in;
    std::string block(program.size(), '\0');
    if (!in.open_regular(path) || !in.seek(program.base))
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
    const program_rewrite file{path, program, changes};
    return write_slots_together({&file, 1}).result;
}

void (*program_file_before_rename)(int file) = nullptr;

rewrite_result write_slots_together(std::span<const program_rewrite> files)
{
    std::vector<staged_file> staged(files.size());
    critical_section whole_files;
    int last_changed = -1;
    for (std::size_t i = 0; i < files.size(); ++i) {
        int error = 0;
        slot_write result = stage(files[i], staged[i], error);
        if (result == slot_write::written) {
            last_changed = static_cast<int>(i);
        } else if (result != slot_write::unchanged) {
            undo(staged);
            return {result, static_cast<int>(i), error};
        }
    }
    if (last_changed < 0)
        return {slot_write::unchanged, -1, 0};
    // Every file but the last one to be replaced keeps its original under a second name.
    for (int i = 0; i < last_changed; ++i) {
        staged_file& file = staged[static_cast<std::size_t>(i)];
        if (file.copy.empty())
            continue;
        errno = 0;
        file.kept = keep_original(file.target, file.before, file.original.mode());
        if (file.kept.empty()) {
            int error = errno != 0 ? errno : EIO;
            undo(staged);
            return {slot_write::failed, i, error};
        }
    }
    for (int i = 0; i <= last_changed; ++i) {
        staged_file& file = staged[static_cast<std::size_t>(i)];
        if (file.copy.empty())
            continue;
        if (program_file_before_rename != nullptr)
            program_file_before_rename(i);
        if (!dos_replace(file.copy, file.target)) {
            int error = errno != 0 ? errno : EIO;
            undo(staged);
            return {slot_write::failed, i, error};
        }
        file.replaced = true;
    }
    for (staged_file& file : staged)
        if (!file.kept.empty())
            dos_remove(file.kept);
    return {slot_write::written, -1, 0};
}

#include "core/program_file.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include <unistd.h>

#include "platform/file_owner.h"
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
// or "" (errno set) when no whole copy could be made. The copy gets the owner and group of
// `target` where this user may give them (root), so a save keeps them as it keeps the mode.
std::string write_copy(const std::string& target, const std::string& image, int mode)
{
    dos_file copy;
    if (!copy.open_unique(target, static_cast<unsigned>(mode)))
        return "";
    const std::string copy_name = copy.host_name();
    // The mode is set again after the write: a write by anyone but root clears set-user-ID.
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
        std::string name = program_copy_name(target, attempt);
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
    std::string before, after;
    std::string copy;  // "" when the file needs no change
    std::string kept;  // the original's second name, "" when none is needed
    bool replaced = false;
};

// The slot a change is to be written into when another writer has set it, since the change was
// made from `read_before`, to a value that is neither that one nor the change's; -1 when none is.
int slot_changed_meanwhile(const std::string& image, const program_rewrite& file)
{
    if (file.read_before == nullptr)
        return -1;
    for (const slot_change& change : file.changes) {
        const auto at = static_cast<std::size_t>(file.program[change.id].offset);
        const std::string now = image.substr(at, change.bytes.size());
        const std::string& then = (*file.read_before)[static_cast<std::size_t>(change.id)];
        if (now != then.substr(0, change.bytes.size()) && now != change.bytes)
            return change.id;
    }
    return -1;
}

// Opens, checks and reads one file and makes its new image; slot_write::written when it
// differs from the file, unchanged when it does not.
slot_write stage(const program_rewrite& file, staged_file& staged, rewrite_result& result)
{
    staged.target = dos_real_path(file.path);
    if (staged.target.empty()) {
        result.error = ENOENT;
        return slot_write::unreadable;
    }
    // The rename needs only the directory's permission: the file's own is asked first, so that
    // a program file the user made read-only stays as it is.
    if (!dos_may_write(staged.target) || !dos_may_write(directory_of(staged.target))) {
        result.error = EACCES;
        return slot_write::not_permitted;
    }
    if (!open_locked(staged.original, staged.target)) {
        if (staged.original.error() == not_a_plain_file) {
            result.error = not_a_plain_file;
            return slot_write::not_a_file;
        }
        result.error = errno != 0 ? errno : ENOENT;
        return slot_write::unreadable;
    }
    staged.before = read_whole(staged.original);
    if (!holds_block(staged.before, 0, file.program)) {
        result.error = ENOEXEC;
        return slot_write::unreadable;
    }
    staged.after = staged.before;
    if (!apply(staged.after, file.program, file.changes)) {
        result.error = EINVAL;
        return slot_write::failed;
    }
    result.slot = slot_changed_meanwhile(staged.before, file);
    if (result.slot >= 0) {
        const settings_slot& slot = file.program[result.slot];
        result.theirs = staged.before.substr(static_cast<std::size_t>(slot.offset),
                                             static_cast<std::size_t>(slot.width));
        return slot_write::changed_meanwhile;
    }
    return staged.after == staged.before ? slot_write::unchanged : slot_write::written;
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

// The journal of a save of several files. Its first line names its kind, then each file that
// changes has three lines (the file, its copy, the original's second name or an empty line),
// and a last line says the list is whole. Written and flushed before the first rename, it tells
// the next program to start that the save is to be completed. Its name says which way a save
// cut short goes: forward, or back when a rename failed and the writer was taking the save back.
constexpr const char* journal_kind = "quillmar settings save";
constexpr const char* journal_end = "end";
constexpr const char* forward_mark = ".qm-save.";
constexpr const char* back_mark = ".qm-back.";

std::string journal_name(const std::string& first_target, const char* mark)
{
    return first_target + mark + std::to_string(getpid());
}

// Writes the journal and flushes it and its directory; it stays open and locked in `journal`
// until the save is over, so that a program that starts meanwhile waits for the save instead of
// finishing it.
bool write_journal(const std::vector<staged_file>& files, const std::string& name,
                   dos_file& journal)
{
    std::string text = std::string(journal_kind) + "\n";
    for (const staged_file& file : files)
        if (!file.copy.empty())
            text += file.target + "\n" + file.copy + "\n" + file.kept + "\n";
    text += std::string(journal_end) + "\n";
    return journal.open(name, "wbx") && journal.lock() && journal.write_text(text) &&
           journal.sync() && dos_sync_dir_of(name);
}

// Takes a save back that failed after its journal was written: the journal is first renamed
// to say so, so that a kill in the middle of taking it back is taken back, not completed.
void undo_journaled(std::vector<staged_file>& files, const std::string& journal)
{
    if (journal.empty()) {
        undo(files);
        return;
    }
    const std::string back = journal_name(files.front().target, back_mark);
    const std::string& name = dos_rename(journal, back) ? back : journal;
    undo(files);
    dos_remove(name);
}
}  // namespace

std::string program_copy_name(const std::string& target, int attempt)
{
    return target + ".qm-kept." + std::to_string(getpid()) + "." + std::to_string(attempt);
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
    int last_changed = -1, changed = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        rewrite_result result{slot_write::written, static_cast<int>(i), 0};
        result.result = stage(files[i], staged[i], result);
        if (result.result == slot_write::written) {
            last_changed = static_cast<int>(i);
            ++changed;
        } else if (result.result != slot_write::unchanged) {
            return result;  // nothing is written yet; the locks go with the files
        }
    }
    if (last_changed < 0)
        return {slot_write::unchanged, -1, 0};
    for (int i = 0; i <= last_changed; ++i) {
        staged_file& file = staged[static_cast<std::size_t>(i)];
        if (file.after == file.before)
            continue;
        errno = 0;
        file.copy = write_copy(file.target, file.after, file.original.mode());
        // Every file but the last one to be replaced keeps its original under a second name.
        if (!file.copy.empty() && i < last_changed)
            file.kept = keep_original(file.target, file.before, file.original.mode());
        if (file.copy.empty() || (i < last_changed && file.kept.empty())) {
            int error = errno != 0 ? errno : EIO;
            undo(staged);
            return {slot_write::failed, i, error};
        }
    }
    dos_file journal;
    std::string journal_at;
    if (changed > 1) {
        journal_at = journal_name(staged.front().target, forward_mark);
        errno = 0;
        if (!write_journal(staged, journal_at, journal)) {
            int error = errno != 0 ? errno : EIO;
            journal.close();
            dos_remove(journal_at);
            undo(staged);
            return {slot_write::failed, 0, error};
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
            undo_journaled(staged, journal_at);
            return {slot_write::failed, i, error};
        }
        file.replaced = true;
    }
    for (staged_file& file : staged)
        if (!file.kept.empty())
            dos_remove(file.kept);
    if (!journal_at.empty())
        dos_remove(journal_at);
    return {slot_write::written, -1, 0};
}

namespace {
std::string name_of(const std::string& host_path)
{
    return host_path.substr(host_path.find_last_of('/') + 1);
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1)
        lines.push_back(text.substr(from, end - from));
    return lines;
}

// One file of a journal: the names it lists, each checked to be one a writer makes for it.
struct journal_entry {
    std::string target, copy, kept;
};

bool writers_name_for(const std::string& name, const std::string& target)
{
    return name.rfind(target + ".qm-", 0) == 0 && name.find('/', target.size()) == name.npos;
}

// The files of a whole journal; false for a journal cut short while it was written (no rename
// has happened then) or one that is no writer's.
bool read_journal(dos_file& journal, std::vector<journal_entry>& entries)
{
    const std::vector<std::string> lines = lines_of(read_whole(journal));
    if (lines.size() < 2 || lines.front() != journal_kind || lines.back() != journal_end ||
        (lines.size() - 2) % 3 != 0)
        return false;
    for (std::size_t at = 1; at + 1 < lines.size(); at += 3) {
        journal_entry entry{lines[at], lines[at + 1], lines[at + 2]};
        if (entry.target.empty() || entry.target[0] != '/' ||
            !writers_name_for(entry.copy, entry.target) ||
            (!entry.kept.empty() && !writers_name_for(entry.kept, entry.target)))
            return false;
        entries.push_back(entry);
    }
    return true;
}

// Completes a save: every copy not yet renamed takes its file's name, then the originals'
// second names go. False when a rename fails; what is done stays done and the journal stays.
bool complete(const std::vector<journal_entry>& entries)
{
    for (const journal_entry& entry : entries)
        if (dos_is_own_leftover(entry.copy, entry.target) && !dos_replace(entry.copy, entry.target))
            return false;
    for (const journal_entry& entry : entries)
        if (!entry.kept.empty() && dos_is_own_leftover(entry.kept, entry.target))
            dos_remove(entry.kept);
    return true;
}

// Takes a save back, last file first: a file whose copy took its name gets its original back.
bool take_back(const std::vector<journal_entry>& entries)
{
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        const bool kept = !entry->kept.empty() && dos_is_own_leftover(entry->kept, entry->target);
        const bool copied = dos_is_own_leftover(entry->copy, entry->target);
        if (kept && !copied) {
            if (!dos_replace(entry->kept, entry->target))
                return false;
            continue;
        }
        if (kept)
            dos_remove(entry->kept);
        if (copied)
            dos_remove(entry->copy);
    }
    return true;
}

// Acts on the journal `path`; false when it is left where it is.
bool settle_journal(const std::string& path, const std::string& program_file, bool forward,
                    save_recovery& found)
{
    dos_file journal;
    // A writer still at work holds its journal's lock: waiting for it means finding the journal
    // gone afterwards.
    if (!dos_is_own_leftover(path, program_file) || !journal.open_regular(path) ||
        !journal.lock() || !journal.is_file_at(path))
        return true;
    std::vector<journal_entry> entries;
    if (read_journal(journal, entries)) {
        if (!(forward ? complete(entries) : take_back(entries))) {
            ++found.unfinished;
            return false;
        }
        ++(forward ? found.finished : found.taken_back);
    }
    dos_remove(path);
    dos_sync_dir_of(path);
    return true;
}

bool has_mark(const std::string& name, const std::string& prefix, const char* mark)
{
    return name.compare(prefix.size() - 4, std::string(mark).size(), mark) == 0;
}
}  // namespace

save_recovery finish_interrupted_saves(const std::vector<std::string>& files)
{
    std::vector<std::string> targets;
    auto add = [&](const std::string& file) {
        std::string target = dos_real_path(file);
        if (!target.empty() && std::find(targets.begin(), targets.end(), target) == targets.end())
            targets.push_back(target);
    };
    for (const std::string& file : files) {
        add(file);
        // A save of setup's spans both program files of the directory.
        const std::string found = dos_real_path(file);
        if (!found.empty())
            for (const program_settings* program : settings_programs)
                if (dos_exists(directory_of(found) + "/" + std::string(program->file)))
                    add(directory_of(found) + "/" + std::string(program->file));
    }
    // In the order writers lock them in, so that two programs never wait for each other.
    std::sort(targets.begin(), targets.end());
    std::vector<dos_file> locked(targets.size());
    for (std::size_t i = 0; i < targets.size(); ++i)
        open_locked(locked[i], targets[i]);
    save_recovery found;
    critical_section whole_files;
    bool settled = true;
    for (const std::string& target : targets) {
        const std::string dir = directory_of(target), prefix = name_of(target) + ".qm-";
        for (const std::string& name : dos_regular_files(dir)) {
            if (name.rfind(prefix, 0) != 0)
                continue;
            const bool forward = has_mark(name, prefix, forward_mark);
            if (forward || has_mark(name, prefix, back_mark))
                settled = settle_journal(dir + "/" + name, target, forward, found) && settled;
        }
    }
    // A journal left as it was needs the copies and second names it lists.
    if (!settled)
        return found;
    for (const std::string& target : targets) {
        const std::string dir = directory_of(target), prefix = name_of(target) + ".qm-";
        for (const std::string& name : dos_regular_files(dir))
            if (name.rfind(prefix, 0) == 0 && dos_is_own_leftover(dir + "/" + name, target) &&
                dos_remove(dir + "/" + name))
                ++found.removed;
    }
    return found;
}

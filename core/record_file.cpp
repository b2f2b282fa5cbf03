#include "core/record_file.h"

#include <cerrno>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/fault.h"
#include "platform/files.h"
#include "platform/termination.h"

namespace {
// A run of records of the old file, [first, first + count), 1-based.
struct run {
    uint32_t first;
    uint32_t count;
};

long byte_of(const record_file& file, uint32_t n)
{
    return static_cast<long>(n - 1) * static_cast<long>(file.size);
}

// The old records in the order the new sequence holds them, and where the inserted one goes:
// before the run at index `insert_before` (runs.size() for the end).
struct layout {
    std::vector<run> runs;
    std::size_t insert_before = 0;
};

layout plan(uint32_t total, const record_change& change)
{
    std::vector<run> kept;
    if (change.removed == 0) {
        kept = {{1, total}};
    } else {
        kept = {{1, change.removed - 1}, {change.removed + 1, total - change.removed}};
    }
    layout result;
    result.insert_before = SIZE_MAX;
    uint32_t before = change.inserted ? change.inserted_at - 1 : UINT32_MAX;
    uint32_t seen = 0;
    for (const run& r : kept) {
        if (r.count == 0)
            continue;
        if (result.insert_before == SIZE_MAX && before >= seen && before < seen + r.count) {
            uint32_t k = before - seen;  // old records of this run that come first
            if (k > 0)
                result.runs.push_back({r.first, k});
            result.insert_before = result.runs.size();
            result.runs.push_back({r.first + k, r.count - k});
        } else {
            result.runs.push_back(r);
        }
        seen += r.count;
    }
    if (result.insert_before == SIZE_MAX)
        result.insert_before = result.runs.size();
    return result;
}
}  // namespace

void (*record_file_before_replace)() = nullptr;
void (*record_file_after_replace)() = nullptr;

namespace {
// The new content of `target` (a host path with its symlinks resolved), written beside it. Unless
// it is committed, the file goes again.
class replacement {
public:
    explicit replacement(const std::string& target, unsigned new_mode = dos_new_file_bits,
                         const std::string& model = "")
        : target_(target)
    {
        if (model.empty() ? file_.open_unique(target, new_mode)
                          : file_.open_unique_as(target, model))
            scratch_ = file_.host_name();
    }
    ~replacement()
    {
        file_.close();
        if (!done_ && !scratch_.empty())
            dos_remove(scratch_);
    }
    replacement(const replacement&) = delete;
    replacement& operator=(const replacement&) = delete;

    dos_file& file() { return file_; }

    // Flushes the new content and gives it the target's name. False, with the target as it was,
    // when any of it failed. `watched`: the moments around the rename call the test hooks.
    bool commit(bool written, bool watched)
    {
        written = written && file_.is_open() && file_.sync();
        file_.close();
        if (!written)
            return false;
        if (watched && record_file_before_replace)
            record_file_before_replace();
        if (!dos_replace(scratch_, target_))
            return false;
        done_ = true;
        if (watched && record_file_after_replace)
            record_file_after_replace();
        return true;
    }

    // commit, for a file whose flush was made elsewhere (off the screen's thread) and gave
    // `sync_error`: a fault there is asked about here, the rename made here, the directory's
    // flush left for later.
    bool commit_flushed(int sync_error)
    {
        bool flushed = sync_error == 0;
        if (!flushed && is_fault(sync_error, file_use::writing) &&
            report_fault(fault_device::disk, sync_error) == fault_answer::retry)
            flushed = file_.sync();
        file_.close();
        if (!flushed || !dos_replace_when_drawn(scratch_, target_))
            return false;
        done_ = true;
        return true;
    }

    // The descriptor to flush from a helper thread, which touches nothing else of this.
    int descriptor() const { return file_.descriptor(); }

private:
    std::string target_;
    dos_file file_;
    std::string scratch_;
    bool done_ = false;
};

// Where a file is replaced: at the end of its symlinks, so that a link stays a link; a name that
// leads nowhere yet is made as it stands.
std::string real_target(const std::string& dos_name)
{
    std::string target = dos_real_path(dos_name);
    return target.empty() ? host_path(dos_name) : target;
}

// Opens an existing record file for the change, which checks that this user may write it (a
// rename would need only the directory's permission). A missing file is an empty one; any other
// failure stops the change.
bool open_for_change(const record_file& file, dos_file& old_file, bool& exists)
{
    exists = old_file.open(file.name, "r+b");
    return exists || old_file.error() == ENOENT;
}
}  // namespace
uint32_t record_count(const record_file& file)
{
    dos_file in(file.name, "rb");
    return in.is_open() ? static_cast<uint32_t>(in.length() / file.size) : 0;
}

bool read_record(const record_file& file, uint32_t n, void* out)
{
    dos_file in(file.name, "rb");
    return in.is_open() && n >= 1 && in.seek(byte_of(file, n)) &&
           in.read(out, file.size) == file.size;
}

bool write_record(const record_file& file, uint32_t n, const void* in)
{
    critical_section whole_record;
    if (n < 1)
        return false;
    dos_file out;
    if (!out.open(file.name, "r+b")) {
        // Only a file that is not there at all is made, and only for its first record.
        if (out.error() != ENOENT || n != 1 || !out.open(file.name, "ab"))
            return false;
    }
    const long at = byte_of(file, n);
    const long before = out.length();
    if (at > before)
        return false;  // no gap before the record
    std::vector<char> old(file.size);
    std::size_t kept = 0;
    if (at < before && out.seek(at))
        kept = out.read(old.data(), file.size);
    if (out.seek(at) && out.write(in, file.size))
        return true;
    // Put back what the record covered and cut off what it added.
    if (kept > 0 && out.seek(at))
        out.write(old.data(), kept);
    if (out.length() > before)
        out.truncate(before);
    return false;
}

bool change_records(const record_file& file, const record_change& change)
{
    critical_section whole_change;  // a TERM or HUP waits until the file is whole again
    dos_file old_file;
    bool exists = false;
    if (!open_for_change(file, old_file, exists))
        return false;
    long old_length = exists ? old_file.length() : 0;
    uint32_t total = static_cast<uint32_t>(old_length / file.size);
    if (change.removed > total)
        return false;
    uint32_t new_total = total - (change.removed ? 1 : 0) + (change.inserted ? 1 : 0);
    if (change.inserted && (change.inserted_at < 1 || change.inserted_at > new_total))
        return false;

    layout order = plan(total, change);
    replacement next(real_target(file.name));
    dos_file& scratch = next.file();
    if (!scratch.is_open())
        return false;
    // The blocks taken at once: a full disk shows before anything is copied, and the copy and
    // its flush need not allocate as they go.
    const long tail = old_length - static_cast<long>(total) * file.size;
    bool written = scratch.reserve(static_cast<long>(new_total) * file.size + tail);
    for (std::size_t i = 0; i <= order.runs.size() && written; ++i) {
        if (change.inserted && i == order.insert_before)
            written = scratch.write(change.inserted, file.size);
        if (i < order.runs.size() && order.runs[i].count > 0 && written)
            written = scratch.copy_from(old_file, byte_of(file, order.runs[i].first),
                                        static_cast<long>(order.runs[i].count) * file.size);
    }
    if (written && tail > 0)
        written = scratch.copy_from(old_file, static_cast<long>(total) * file.size, tail);
    old_file.close();
    if (!next.commit(written, true))
        return false;
    // The change is made; the shared scratch file only keeps the empty state users know, so a
    // scratch file that cannot be emptied (a directory in its place, a read-only file) is left as
    // it is, without a FILE ERROR that would say the change had failed.
    faults_unasked not_part_of_the_change;
    empty_scratch(file.scratch);
    return true;
}

bool insert_record(const record_file& file, uint32_t n, const void* in)
{
    long length = 0;
    {
        dos_file old_file(file.name, "rb");
        if (old_file.is_open())
            length = old_file.length();
    }
    const long size = static_cast<long>(file.size);
    bool at_end = length % size == 0 && static_cast<long>(n) == length / size + 1;
    return at_end ? write_record(file, n, in) : change_records(file, {0, in, n});
}

bool block_writer::put(const void* bytes, std::size_t size)
{
    if (failed_)
        return false;
    if (block_.size() + size > block_size && !finish())
        return false;
    if (size >= block_size) {
        failed_ = !out_.write(bytes, size);
        return !failed_;
    }
    block_.append(static_cast<const char*>(bytes), size);
    return true;
}

bool block_writer::finish()
{
    if (!failed_ && !block_.empty())
        failed_ = !out_.write(block_.data(), block_.size());
    block_.clear();
    return !failed_;
}

namespace {
bool replace_at(const std::string& target, const content_filler& fill, long size,
                const std::string& model = "", unsigned new_mode = dos_new_file_bits)
{
    critical_section whole_file;
    replacement next(target, new_mode, model);
    if (!next.file().is_open())
        return false;
    block_writer out(next.file());
    const bool written = next.file().reserve(size) && fill(out) && out.finish();
    return next.commit(written, false);
}

content_filler bytes_filler(const void* bytes, std::size_t size)
{
    return [bytes, size](block_writer& out) { return out.put(bytes, size); };
}
}  // namespace

bool replace_file(const std::string& dos_name, const void* bytes, std::size_t size,
                  const std::string& model)
{
    return replace_at(real_target(dos_name), bytes_filler(bytes, size), 0, model);
}

bool replace_file_by(const std::string& dos_name, const content_filler& fill,
                     const std::string& model, long size)
{
    return replace_at(real_target(dos_name), fill, size, model);
}

bool replace_own_file(const std::string& dos_name, const void* bytes, std::size_t size,
                      const std::string& model)
{
    return replace_at(host_path(dos_name), bytes_filler(bytes, size), 0, model);
}

bool replace_own_file_by(const std::string& dos_name, const content_filler& fill,
                         const std::string& model, long size)
{
    return replace_at(host_path(dos_name), fill, size, model);
}

bool replace_private_file(const std::string& dos_name, const void* bytes, std::size_t size)
{
    return replace_at(host_path(dos_name), bytes_filler(bytes, size), 0, "", 0600);
}

namespace {
// The copy of `from_name` (empty when it is not there) written whole into a replacement of
// `to_name`, with the source's mode bits and owner (`new_mode` when there is no source); `copied`
// receives the source's stamp as it was read. Null when the source is there but cannot be read
// (unreadable is not empty: the copy made before stays) or the copy could not be written whole.
std::unique_ptr<replacement> write_copy(const std::string& from_name, const std::string& to_name,
                                        unsigned new_mode, dos_stamp& copied)
{
    dos_file from(from_name, "rb");
    if (!from.is_open() && from.error() != ENOENT)
        return nullptr;
    // The copy is made like its source, so a file made private keeps no readable copy.
    auto next = std::make_unique<replacement>(host_path(to_name), new_mode,
                                              from.is_open() ? from.host_name() : "");
    copied = from.stamp();
    if (!next->file().is_open() || (from.is_open() && !next->file().copy_whole_from(from)))
        return nullptr;
    return next;
}
}  // namespace

bool copy_over(const std::string& from_name, const std::string& to_name, unsigned new_mode,
               dos_stamp* copied)
{
    critical_section whole_copy;
    dos_stamp stamp;
    std::unique_ptr<replacement> next = write_copy(from_name, to_name, new_mode, stamp);
    if (!next || !next->commit(true, false))
        return false;
    if (copied)
        *copied = stamp;
    return true;
}

bool copy_over_when_drawn(const std::string& from_name, const std::string& to_name,
                          std::function<void(bool took_name, const dos_stamp& copied)> done)
{
    critical_section whole_copy;
    dos_stamp copied;
    std::shared_ptr<replacement> next = write_copy(from_name, to_name, dos_new_file_bits, copied);
    if (!next)
        return false;
    const int fd = next->descriptor();
    dos_when_drawn(
        [fd] { return dos_flush_unasked(fd); },
        [next, copied, done = std::move(done)](int sync_error) {
            done(next->commit_flushed(sync_error), copied);
        });
    return true;
}

bool empty_file(const std::string& dos_name, unsigned new_mode)
{
    dos_file out;
    return out.open_scratch(dos_name, "wb", static_cast<int>(new_mode));
}

bool empty_scratch(const std::string& dos_name)
{
    dos_file out;
    return out.open_scratch(dos_name, "wb");
}

#include "core/record_file.h"

#include <cstdint>
#include <vector>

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
    dos_file out(file.name, "r+b");
    if (!out.is_open())
        out.open(file.name, "wb");
    return out.is_open() && n >= 1 && out.seek(byte_of(file, n)) && out.write(in, file.size);
}

bool change_records(const record_file& file, const record_change& change)
{
    critical_section whole_change;  // a TERM or HUP waits until the file is whole again
    dos_file old_file(file.name, "rb");
    long old_length = old_file.is_open() ? old_file.length() : 0;
    uint32_t total = static_cast<uint32_t>(old_length / file.size);
    if (change.removed > total)
        return false;
    uint32_t new_total = total - (change.removed ? 1 : 0) + (change.inserted ? 1 : 0);
    if (change.inserted && (change.inserted_at < 1 || change.inserted_at > new_total))
        return false;

    layout order = plan(total, change);
    dos_file scratch(file.scratch, "wb");
    if (!scratch.is_open())
        return false;
    bool written = true;
    for (std::size_t i = 0; i <= order.runs.size() && written; ++i) {
        if (change.inserted && i == order.insert_before)
            written = scratch.write(change.inserted, file.size);
        if (i < order.runs.size() && order.runs[i].count > 0 && written)
            written = scratch.copy_from(old_file, byte_of(file, order.runs[i].first),
                                        static_cast<long>(order.runs[i].count) * file.size);
    }
    long tail = old_length - static_cast<long>(total) * file.size;
    if (written && tail > 0)
        written = scratch.copy_from(old_file, static_cast<long>(total) * file.size, tail);
    written = written && scratch.sync();
    scratch.close();
    old_file.close();
    if (written && record_file_before_replace)
        record_file_before_replace();
    if (!written || !dos_replace(file.scratch, file.name)) {
        empty_file(file.scratch);
        return false;
    }
    return empty_file(file.scratch);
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

bool empty_file(const std::string& dos_name)
{
    dos_file out(dos_name, "wb");
    return out.is_open();
}

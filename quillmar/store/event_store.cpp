#include "quillmar/store/event_store.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "core/dates.h"
#include "core/due_events.h"
#include "core/rename_journal.h"
#include "platform/fault.h"
#include "platform/files.h"
#include "platform/termination.h"
#include "pop/pop.h"
#include "pop/status.h"
#include "quillmar/state.h"
#include "quillmar/store/check_delete.h"
#include "quillmar/store/family_files.h"

namespace {
constexpr uint32_t event_size = sizeof(e);
constexpr std::size_t company_chars = sizeof(e::company) - 1;

long byte_of(uint32_t n) { return static_cast<long>(n - 1) * static_cast<long>(event_size); }

// The event file opened for the date searches of one operation. Only whole records count: the
// partial tail of a damaged file is no event.
class event_dates {
public:
    event_dates() : file_(event_file, "rb")
    {
        total_ = static_cast<uint32_t>(file_.length() / static_cast<long>(event_size));
    }

    uint32_t total() const { return total_; }

    // cmp_date of record n (1 ... total) against `date`.
    int16_t compare(uint32_t n, const char* date)
    {
        char got[sizeof(e::date)] = {};
        file_.seek(byte_of(n));
        file_.read(got, sizeof got);
        return cmp_date(got, date);
    }

    // The first record of lo ... hi dated later than `date`, or hi + 1 when there is none. The
    // file is in date order, so the records later than `date` are the end of the stretch.
    uint32_t first_later(const char* date, uint32_t lo, uint32_t hi)
    {
        while (lo <= hi) {
            uint32_t mid = lo + (hi - lo) / 2;
            if (compare(mid, date) > 0)
                hi = mid - 1;
            else
                lo = mid + 1;
        }
        return lo;
    }

private:
    dos_file file_;
    uint32_t total_ = 0;
};

// The old content goes, but only once the new file is whole on the disk, and only when it is known
// to hold no whole event: a file this user cannot read (write permission alone) counted as empty,
// yet it may hold any number of events.
bool create_with_event()
{
    dos_file old(event_file, "rb");
    if (!old.is_open() && old.error() != ENOENT) {
        report_fault(fault_device::disk, old.error());
        return false;
    }
    old.close();
    // A family kept private keeps its events private: the file is made like the contact file.
    return replace_file(event_file, &event, event_size,
                        dos_exists(data_file) ? host_path(data_file) : "");
}

void remove_current()
{
    status(1, 7, " @0@Deleting Event...");
    if (event_current == 0)
        return;  // no current event: a removal of record 0 would only copy the file
    if (!family_changeable())
        return;
    record_file file = event_records();
    if (!change_records(file, {event_current, nullptr, 0}))
        return;
    event_total = record_count(file);
    if (event_current > event_total)
        event_current = event_total;
    if (event_total == 0)
        new_event_file = 1;
    else {
        read_record(file, event_total, &event);  // the last record the old copy went through
        terminate_strings(event);
    }
}
}  // namespace

record_file event_records() { return {event_file, temp_file, event_size}; }

void load_event(uint32_t num)
{
    e got;
    if (num >= 1 && events.seek(byte_of(num)) && events.read(&got, event_size) == event_size) {
        terminate_strings(got);  // a damaged record must not run over its fields when shown
        event = got;
    }
}

void save_event()
{
    if (!family_changeable())
        return;
    if (new_event_file == 1) {
        // No whole record yet: whatever the file held is dropped.
        if (!create_with_event())
            return;
        event_total = event_current = 1;
        new_event_file = 0;
        return;
    }
    uint32_t records, p;
    {
        event_dates dates;
        records = dates.total();
        p = dates.first_later(event.date, 1, records);
    }
    if (!insert_record(event_records(), p, &event))
        return;
    event_total = records + 1;
    event_current = p;
    new_event_file = 0;
}

void move_event()
{
    if (!family_changeable())
        return;
    uint32_t c = event_current;
    uint32_t p = c;
    {
        event_dates dates;
        uint32_t records = dates.total();
        if (c < 1 || c > records)
            return;
        if (c > 1 && dates.compare(c - 1, event.date) > 0)
            p = dates.first_later(event.date, 1, c - 1);  // earlier: in front of the later ones
        else if (c < records && dates.compare(c + 1, event.date) < 0)
            p = dates.first_later(event.date, c + 1, records) -
                1;  // later: after the last not later
    }
    // Taking record c out and putting the new version in at p shifts exactly the records between.
    record_file file = event_records();
    bool done = p == c ? write_record(file, c, &event) : change_records(file, {c, &event, p});
    if (done)
        event_current = p;
}

void delete_event()
{
    store_status();
    bool asking = confirm == 1;
    bool confirmed = true;
    if (asking) {
        status(12, 7, "  @15@Type 'Y' to delete this event.  Any other response will cancel.");
        confirmed = check_delete() == 1;
    }
    if (confirmed)
        remove_current();
    if (asking)
        clear_pop();
    replace_status();
}

uint32_t count_due_events() { return count_due(event_file, today); }

bool rename_events(const char* old_name, const char* new_name)
{
    return new_event_file == 1 || rename_company_events(event_file, old_name, new_name);
}

// Times the event store's steps on families of 1,000, 10,000 and 70,000 events, each beside two
// references taken in this process in the same run: a copy of the event file, and the same copy
// flushed to the disk.
//
// Every step starts from the same family file, restored and flushed to the disk before the
// clock starts, so no step pays for writing out its predecessor's data; the file a step replaced
// is freed after the clock stops, as the program frees it once the screen is drawn. Read and
// write system calls come from /proc/self/io (syscr + syscw) before and after.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "bench/timing.h"
#include "core/dates.h"
#include "core/records.h"
#include "platform/files.h"
#include "quillmar/state.h"
#include "quillmar/store/event_store.h"

namespace fs = std::filesystem;

namespace {
constexpr int repetitions = 5;

// --- a realistic family ----------------------------------------------------------------------

const char* const names[] = {
    "Abernathy", "Baxter",    "Calloway", "Delacroix", "Ellsworth", "Fairbanks",   "Galloway",
    "Hargrove",  "Ingram",    "Jardine",  "Kessler",   "Lindqvist", "Marchetti",   "Northcott",
    "Okafor",    "Pemberton", "Quintero", "Rasmussen", "Sorensen",  "Thornbury",   "Underhill",
    "Valdivia",  "Whitcombe", "Yamamoto", "Zielinski", "Ashford",   "Brightwater", "Coldwell",
    "Dunmore",   "Eastgate",  "Fernhill", "Greystone", "Hollis",    "Ironside",    "Kingsley",
};
const char* const kinds[] = {
    "Industries",   "& Sons",       "Supply Co.",    "Logistics",
    "Partners LLP", "Hardware",     "Printing",      "Insurance Agency",
    "Electric",     "Dental Group", "Builders Inc.", "Office Systems",
};
const char* const messages[] = {
    "Call about the renewal of the service contract",
    "Send the revised quote for spring",
    "Follow up on the invoice from last month",
    "Ask for the name of the new purchasing manager",
    "Confirm the delivery date of the order",
    "Lunch meeting to go over next year's budget",
    "Check whether the samples arrived",
    "Remind them of the trade show booth",
};

std::string company_of(std::size_t i)
{
    const std::size_t n = std::size(names), k = std::size(kinds);
    return std::string(names[i % n]) + " " + names[(i / n + 7) % n] + " " + kinds[(i / 3) % k];
}

void put_text(char* field, std::size_t size, const std::string& text)
{
    std::memset(field, ' ', size - 1);
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
    field[size - 1] = '\0';
}

// The date text of `days` days after 1 January 2025, weekday included.
std::string date_after_2025(int days)
{
    static const int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int year = 2025, month = 1, day = 1 + days;
    for (;;) {
        int length = lengths[month - 1] + (month == 2 && year % 4 == 0 ? 1 : 0);
        if (day <= length)
            break;
        day -= length;
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
    char text[32];  // room for any int, though only two digits each are written
    std::snprintf(text, sizeof text, "%02d/%02d/%02d", month, day, year % 100);
    cat_day(text);
    return text;
}

e make_event(const std::string& date, std::size_t i)
{
    e rec;
    put_text(rec.date, sizeof rec.date, date);
    put_text(rec.company, sizeof rec.company, company_of(i * 7919 % 5003));
    put_text(rec.comment, sizeof rec.comment, messages[i % std::size(messages)]);
    return rec;
}

// n events spread evenly over three years from 2025, in date order.
std::vector<e> make_family(std::size_t n)
{
    std::vector<e> recs;
    recs.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        recs.push_back(make_event(date_after_2025(static_cast<int>(i * 1095 / n)), i));
    return recs;
}

// --- the runs --------------------------------------------------------------------------------

struct bench_family {
    std::string pristine;  // host path of the family as made
    std::vector<e> recs;
};

void restore(const bench_family& fam)
{
    fs::copy_file(fam.pristine, event_file, fs::copy_options::overwrite_existing);
    std::ofstream(temp_file, std::ios::trunc);
    event_total = static_cast<uint32_t>(fam.recs.size());
    new_event_file = 0;
    event_current = 1;
    ::sync();
}

// Median of `op` over runs on a restored family.
bench::usage time_op(const bench_family& fam, const std::function<void()>& setup,
                     const std::function<void()>& op)
{
    std::vector<bench::usage> runs;
    for (int r = 0; r < repetitions; ++r) {
        restore(fam);
        setup();
        runs.push_back(bench::measure(op));
        dos_screen_drawn();
    }
    return bench::median(runs);
}

void run_family(const fs::path& dir, std::size_t n)
{
    bench_family fam{(dir / ("family" + std::to_string(n) + ".evn")).string(), make_family(n)};
    {
        std::ofstream out(fam.pristine, std::ios::binary);
        out.write(reinterpret_cast<const char*>(fam.recs.data()),
                  static_cast<std::streamsize>(fam.recs.size() * sizeof(e)));
    }
    const std::vector<e>& recs = fam.recs;
    std::string last_date = date_after_2025(1100);
    // today: the date of the event a tenth of the way in, so a tenth of the events are due
    std::memcpy(today, recs[n / 10].date, sizeof recs[n / 10].date);

    restore(fam);
    bench::references ref;
    auto restored = [&] { restore(fam); };
    ref.copy = bench::reference_copy(event_file, dir.string(), false, repetitions, restored);
    ref.flushed = bench::reference_copy(event_file, dir.string(), true, repetitions, restored);
    auto print_row = [&](std::size_t count, const char* what, const bench::usage& figures) {
        bench::print_row(count, what, figures, ref);
    };
    print_row(n, "reference: copy of the event file", ref.copy);
    print_row(n, "reference: copy + fsync", ref.flushed);

    auto insert_at = [&](std::size_t index, const std::string& date) {
        return time_op(
            fam, [&, index, date] { event = make_event(date, index + 1); }, [] { save_event(); });
    };
    print_row(n, "insert early (1%)", insert_at(n / 100, recs[n / 100].date));
    print_row(n, "insert middle (50%)", insert_at(n / 2, recs[n / 2].date));
    print_row(n, "insert late (99%)", insert_at(n * 99 / 100, recs[n * 99 / 100].date));
    print_row(n, "insert after the last (append)", insert_at(n, last_date));

    bench::usage redate = time_op(
        fam,
        [&] {
            event = recs[0];
            put_text(event.date, sizeof event.date, last_date);
            event_current = 1;
        },
        [] { move_event(); });
    print_row(n, "re-date the first to the end", redate);

    bench::usage remove = time_op(
        fam, [] { event_current = 1; }, [] { delete_event(); });
    print_row(n, "delete the first", remove);

    uint32_t due = 0;
    bench::usage open_today = time_op(
        fam, [] {},
        [&] {
            due = count_due_events();
            events.open(event_file, "rb");
            for (uint32_t slot = 1; slot <= 5 && slot <= due; ++slot)
                load_event(slot);
            events.close();
        });
    char what[64];
    std::snprintf(what, sizeof what, "open today's events (%u due)", due);
    print_row(n, what, open_today);
}
}  // namespace

int main()
{
    char pattern[] = "/tmp/quillmar-event-bench-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("mkdtemp");
        return 1;
    }
    fs::path dir = pattern;
    reset_state();
    confirm = 0;
    std::snprintf(event_file, sizeof event_file, "%s", (dir / "contacts.evn").c_str());
    std::snprintf(temp_file, sizeof temp_file, "%s", (dir / "temp.tmp").c_str());

    std::printf("Event store, %s; median of %d runs\n\n", pattern, repetitions);
    bench::print_header("events");
    for (std::size_t n : {1000u, 10000u, 70000u})
        run_family(dir, n);
    fs::remove_all(dir);
    return 0;
}

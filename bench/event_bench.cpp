// Times the event store on families of 1,000, 10,000 and 100,000 events and prints each figure
// beside the time /bin/cp takes to copy the same event file once, measured in the same run.
//
// Every operation starts from the same family file, restored and flushed to the disk before the
// clock starts, so no operation pays for writing out its predecessor's data. Read and write
// system calls come from /proc/<pid>/io (syscr, syscw) before and after.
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
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/dates.h"
#include "core/records.h"
#include "quillmar/state.h"
#include "quillmar/store/event_store.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {
constexpr int repetitions = 5;

struct io_counts {
    long syscr = 0, syscw = 0;
};

io_counts read_io(const std::string& proc_io)
{
    io_counts counts;
    std::ifstream in(proc_io);
    std::string key;
    long value = 0;
    while (in >> key >> value) {
        if (key == "syscr:")
            counts.syscr = value;
        else if (key == "syscw:")
            counts.syscw = value;
    }
    return counts;
}

struct measure {
    double ms = 0;
    io_counts calls;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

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

// Median time of `op` and the system calls of its last run (every run makes the same calls),
// each run on a restored family.
measure time_op(const bench_family& fam, const std::function<void()>& setup,
                const std::function<void()>& op)
{
    std::vector<double> times;
    std::vector<io_counts> calls;
    for (int r = 0; r < repetitions; ++r) {
        restore(fam);
        setup();
        io_counts before = read_io("/proc/self/io");
        auto start = std::chrono::steady_clock::now();
        op();
        auto stop = std::chrono::steady_clock::now();
        io_counts after = read_io("/proc/self/io");
        times.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
        calls.push_back({after.syscr - before.syscr, after.syscw - before.syscw});
    }
    return {median(times), calls.back()};
}

// /bin/cp copying the event file, from starting it to its end; its calls are read from its
// /proc entry while it is a zombie, before it is reaped.
measure time_cp(const bench_family& fam, const std::string& copy)
{
    std::vector<double> times;
    io_counts calls;
    for (int r = 0; r < repetitions; ++r) {
        restore(fam);
        fs::remove(copy);
        ::sync();
        std::string source = event_file;
        char* argv[] = {const_cast<char*>("cp"), source.data(), const_cast<char*>(copy.c_str()),
                        nullptr};
        auto start = std::chrono::steady_clock::now();
        pid_t child = 0;
        if (posix_spawn(&child, "/bin/cp", nullptr, nullptr, argv, environ) != 0) {
            std::perror("posix_spawn /bin/cp");
            std::exit(1);
        }
        siginfo_t info{};
        waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT);
        auto stop = std::chrono::steady_clock::now();
        calls = read_io("/proc/" + std::to_string(child) + "/io");
        waitpid(child, nullptr, 0);
        times.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
    }
    return {median(times), calls};
}

void print_row(std::size_t n, const char* what, const measure& m, double reference)
{
    std::printf("%8zu  %-34s %10.3f %8ld %8ld %8.2f\n", n, what, m.ms, m.calls.syscr, m.calls.syscw,
                m.ms / reference);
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

    measure cp = time_cp(fam, (dir / "copy.evn").string());
    print_row(n, "reference: /bin/cp of the file", cp, cp.ms);

    auto insert_at = [&](std::size_t index, const std::string& date) {
        return time_op(
            fam, [&, index, date] { event = make_event(date, index + 1); }, [] { save_event(); });
    };
    print_row(n, "insert early (1%)", insert_at(n / 100, recs[n / 100].date), cp.ms);
    print_row(n, "insert middle (50%)", insert_at(n / 2, recs[n / 2].date), cp.ms);
    print_row(n, "insert late (99%)", insert_at(n * 99 / 100, recs[n * 99 / 100].date), cp.ms);
    print_row(n, "insert after the last (append)", insert_at(n, last_date), cp.ms);

    measure redate = time_op(
        fam,
        [&] {
            event = recs[0];
            put_text(event.date, sizeof event.date, last_date);
            event_current = 1;
        },
        [] { move_event(); });
    print_row(n, "re-date the first to the end", redate, cp.ms);

    measure remove = time_op(
        fam, [] { event_current = 1; }, [] { delete_event(); });
    print_row(n, "delete the first", remove, cp.ms);

    uint32_t due = 0;
    measure open_today = time_op(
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
    print_row(n, what, open_today, cp.ms);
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

    std::printf("median of %d runs; ratio = time / time of /bin/cp copying the same file\n",
                repetitions);
    std::printf("%8s  %-34s %10s %8s %8s %8s\n", "events", "operation", "ms", "syscr", "syscw",
                "ratio");
    for (std::size_t n : {1000u, 10000u, 100000u})
        run_family(dir, n);
    fs::remove_all(dir);
    return 0;
}

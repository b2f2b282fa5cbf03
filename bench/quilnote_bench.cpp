// Times the event checker on one family of 100,000 events, with none due (every record is looked
// at) and with all due, beside a reference measured in the same run: `cat` reading the same event
// file, which pays the same program start and the same read of the whole file.
//
// Each figure is the median of several runs of the whole program, from its start to its exit,
// with standard input and output away from the terminal (the checker then prints its prompt as
// plain lines and does not wait).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "bench/timing.h"
#include "core/dates.h"

namespace fs = std::filesystem;
using namespace std::chrono;

namespace {
constexpr int event_count = 100000;
constexpr int repetitions = 7;

const char* const companies[] = {"Abernathy Industries",   "Baxter & Sons",
                                 "Calloway Supply Co.",    "Delacroix Logistics",
                                 "Ellsworth Partners LLP", "Fairbanks Hardware"};
const char* const messages[] = {"Call about the renewal of the service contract",
                                "Send the revised quote for spring", "Ask for the new catalogue"};

struct event_day {
    int year, month, day;
};

// Today, or the days after it spread over the next fifty years.
std::vector<event_day> event_days(bool due)
{
    sys_days today = floor<days>(system_clock::now());
    std::vector<event_day> found;
    for (int i = 0; i < event_count; ++i) {
        year_month_day d{due ? today : today + days(1 + (i * 18250L) / event_count)};
        found.push_back({static_cast<int>(d.year()), static_cast<int>(unsigned(d.month())),
                         static_cast<int>(unsigned(d.day()))});
    }
    return found;
}

std::string padded(const std::string& text, std::size_t width)
{
    return text + std::string(width - text.size(), ' ') + '\0';
}

void write_event_file(const fs::path& path, const std::vector<event_day>& days)
{
    std::string bytes;
    int i = 0;
    for (const event_day& d : days) {
        char date[16];
        std::snprintf(date, sizeof date, "%02d/%02d/%02d", d.month, d.day, d.year % 100);
        cat_day(date);
        bytes += std::string(date, 13) + padded(companies[i % 6], 49) + padded(messages[i % 3], 58);
        ++i;
    }
    std::ofstream(path, std::ios::binary) << bytes;
}

void bench_case(const fs::path& work, bool due)
{
    std::vector<event_day> days = event_days(due);
    fs::create_directories(work / "data");
    write_event_file(work / "data/contacts.evn", days);
    const char* name = due ? "all due (today)" : "none due";
    fs::path events = work / "data/contacts.evn";
    double reference = bench::program_ms(repetitions, {"cat", events.string()});
    double checker = bench::program_ms(
        repetitions, {(work / "quilnote.exe").string(), (work / "data").string()});
    std::printf("| %s | reference: cat of the event file | %.1f | 1.0 |\n", name, reference);
    std::printf("| %s | quilnote.exe | %.1f | %.2f |\n", name, checker, checker / reference);
}
}  // namespace

int main()
{
    char pattern[] = "/tmp/quilnote-bench-XXXXXX";
    fs::path work = mkdtemp(pattern);
    fs::copy_file(QUILNOTE_EXE_PATH, work / "quilnote.exe");
    std::printf("%d events in one family (%d bytes of event file), median of %d runs\n\n",
                event_count, event_count * 122, repetitions);
    std::printf("| events | program | ms | x cat |\n|:---|:---|---:|---:|\n");
    for (bool due : {false, true})
        bench_case(work, due);
    fs::remove_all(work);
}

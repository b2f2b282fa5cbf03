// Times one find that misses (so every record is read and looked at) on a family of 70,000
// contacts (30 MB) and one of 70,000 events, beside a plain read of the same file in the same
// run:
// - in the program's own process, as Alt-F of the browser and the event list runs it (the search
//   from the record after the current one round to it), beside reading the whole file through in
//   blocks of a mebibyte;
// - from the command line, quilport.exe find from its start to its exit, beside cat of the
//   contact file, which pays the same program start and the same read.
// Every figure is the median of several runs with the file in the page cache, as it is once the
// program has shown a contact.
//
//   find_bench [directory]   (default: a new directory under /tmp)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "bench/generated_contacts.h"
#include "bench/timing.h"
#include "core/record_search.h"
#include "core/records.h"

namespace fs = std::filesystem;

namespace {
constexpr std::size_t record_count = 70000;
constexpr int runs = 15;

// Texts that no generated contact holds, each taking another path through the search.
struct miss {
    const char* what;
    const char* text;
};
const miss contact_misses[] = {
    {"a word whose first letter is rare (zebra)", "zebra"},
    {"a word whose first letter is common (elm grove)", "elm grove"},
    {"digits: the phone fields without punctuation too", "8005550199"},
};

std::string contact_file_bytes(std::mt19937& random)
{
    std::string bytes;
    bytes.reserve(record_count * sizeof(profile));
    for (const std::string& name : bench::company_names(record_count, random)) {
        profile p = bench::make_contact(name, random);
        bytes.append(reinterpret_cast<const char*>(&p), sizeof p);
    }
    return bytes;
}

std::string event_file_bytes(std::mt19937& random)
{
    std::vector<std::string> names = bench::company_names(record_count, random);
    std::string bytes;
    for (std::size_t i = 0; i < record_count; ++i) {
        e ev;
        char date[16];
        std::snprintf(date, sizeof date, "%02zu/%02zu/95 Mon", i * 12 / record_count + 1,
                      i % 28 + 1);
        bench::put_text(ev.date, sizeof ev.date, date);
        bench::put_text(ev.company, sizeof ev.company, names[i]);
        bench::put_text(ev.comment, sizeof ev.comment, "Follow up on the spring order");
        bytes.append(reinterpret_cast<const char*>(&ev), sizeof ev);
    }
    return bytes;
}

// The reference in the process: the whole file read through once, in blocks of a mebibyte.
void plain_read(const std::string& path)
{
    static char block[1 << 20];
    int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
    while (::read(in, block, sizeof block) > 0) {
    }
    ::close(in);
}

bench::usage median_of(const std::function<void()>& step)
{
    step();  // the file into the page cache
    std::vector<bench::usage> timed;
    for (int i = 0; i < runs; ++i)
        timed.push_back(bench::measure(step));
    return bench::median(timed);
}

void print_row(const char* kind, const char* what, double ms, double reference_ms)
{
    std::printf("| %s | %s | %.2f | %.2f |\n", kind, what, ms, ms / reference_ms);
}

// A miss looks at every record: the search starts after record 1 and comes round to it.
void in_process(const std::string& path, const record_layout& layout, const char* kind,
                const miss* misses, std::size_t count)
{
    double reference = median_of([&] { plain_read(path); }).ms;
    print_row(kind, "reference: the file read in blocks of 1 MiB", reference, reference);
    for (std::size_t k = 0; k < count; ++k) {
        const search_text text(misses[k].text);
        uint32_t found = 1;
        double ms = median_of([&] {
                        found = find_next_record(path.c_str(), layout, text, 1, record_count);
                    }).ms;
        if (found != 0) {
            std::fprintf(stderr, "%s found record %u\n", misses[k].text, found);
            std::exit(1);
        }
        print_row(kind, misses[k].what, ms, reference);
    }
}

void from_the_command_line(const fs::path& dir, const std::string& contacts)
{
    double reference = bench::program_ms(runs, {"cat", contacts});
    print_row("contacts", "reference: cat of the contact file", reference, reference);
    for (const miss& m : contact_misses) {
        const std::vector<std::string> args = {QUILPORT_EXE_PATH, "find", m.text,    "-d",
                                               dir.string(),      "-f",   "contacts"};
        int status = 0;
        bench::program_run_ms(args, &status);
        if (status != 1) {
            std::fprintf(stderr, "quilport.exe find %s ended with %d, not 1\n", m.text, status);
            std::exit(1);
        }
        print_row("contacts", (std::string("quilport.exe find: ") + m.what).c_str(),
                  bench::program_ms(runs, args), reference);
    }
}
}  // namespace

int main(int argc, char** argv)
{
    char pattern[] = "/tmp/find-bench-XXXXXX";
    const fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::path(mkdtemp(pattern));
    fs::create_directories(dir);
    std::mt19937 random(1994);
    const std::string contacts = (dir / "contacts.dat").string();
    const std::string events = (dir / "contacts.evn").string();
    std::ofstream(contacts, std::ios::binary) << contact_file_bytes(random);
    std::ofstream(events, std::ios::binary) << event_file_bytes(random);
    ::sync();

    std::printf("%zu contacts (%zu bytes) and %zu events (%zu bytes), median of %d runs\n\n",
                record_count, record_count * sizeof(profile), record_count,
                record_count * sizeof(e), runs);
    std::printf("In the program (Alt-F):\n\n| file | find that misses | ms | x read |\n");
    std::printf("|:---|:---|---:|---:|\n");
    in_process(contacts, contact_layout, "contacts", contact_misses, std::size(contact_misses));
    const miss event_misses[] = {{"a word (zebra)", "zebra"}, {"digits (4711)", "4711"}};
    in_process(events, event_layout, "events", event_misses, std::size(event_misses));

    std::printf(
        "\nFrom the command line:\n\n| file | program | ms | x cat |\n|:---|:---|---:|---:|\n");
    from_the_command_line(dir, contacts);
    if (argc <= 1)
        fs::remove_all(dir);
}

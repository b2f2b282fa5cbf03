// Times keys as the user at the terminal feels them: the real quillmar.exe in a pty on generated
// families of 10,000 and 70,000 contacts, each key timed from the moment it is typed until its
// result is on the screen, and a key typed right after a change timed until that key is served
// (its result on the screen), so that whatever the program does after drawing the change's
// screen and before it reads the next key is counted. Beside them, in the same run: a copy of
// the contact file and the same copy with fsync.
//
//   keys_bench [directory]   (default: a new directory under /tmp)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/generated_contacts.h"
#include "bench/pty_screen.h"
#include "bench/timing.h"
#include "core/records.h"

namespace fs = std::filesystem;

namespace {
const std::string f12 = "\033[24~", down = "\033[B", up = "\033[A", esc = "\033";

double median_of(std::vector<double> runs)
{
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

// The browser's counter (row 21, column 11) reads "n/count".
auto counter_reads(uint32_t n, uint32_t count)
{
    const std::string wanted = std::to_string(n) + "/" + std::to_string(count) + " ";
    return [wanted](const bench::screen_cells& s) {
        return s.text(21, 11, static_cast<int>(wanted.size())) == wanted &&
               !s.showing("MAIN MENU");
    };
}

struct row {
    const char* step;
    double ms;
};

void bench_family(std::size_t size, int runs, const std::string& dir)
{
    std::mt19937 random(static_cast<unsigned>(size));
    std::string contacts;
    for (const std::string& name : bench::company_names(size, random)) {
        profile p = bench::make_contact(name, random);
        contacts.append(reinterpret_cast<const char*>(&p), sizeof p);
    }
    const std::string data = dir + "/quillmar/data/";
    for (const char* name : {"contacts.dat", "contacts.evn", "contacts.bkc", "contacts.lst"})
        fs::remove(data + name);
    std::ofstream(data + "contacts.dat", std::ios::binary) << contacts;
    ::sync();
    uint32_t count = static_cast<uint32_t>(size);

    // Another build of the program (an older one, to compare) may be named in KEYS_BENCH_PROGRAM.
    const char* program = std::getenv("KEYS_BENCH_PROGRAM");
    bench::program_in_pty quillmar(program != nullptr ? program : QUILLMAR_PROGRAM, dir);
    quillmar.wait_for("Press a key");
    quillmar.send(" ");
    quillmar.wait_for("MAIN MENU");
    bench::program_in_pty::settle();
    quillmar.send("1");
    quillmar.wait_until(counter_reads(1, count), "the browser");

    std::vector<double> down_alone, delete_shown, delete_then_down, menu_key_unchanged,
        menu_key_changed;
    for (int i = 0; i < runs; ++i) {
        // Down with nothing changed: the reference for a key served at once.
        down_alone.push_back(quillmar.timed(down, counter_reads(2, count), "Down"));
        quillmar.send(up);
        quillmar.wait_until(counter_reads(1, count), "Up");
        bench::program_in_pty::settle();

        // The deletion of the first contact, to its screen.
        quillmar.send(f12);
        quillmar.wait_for("Delete Record");
        --count;
        delete_shown.push_back(quillmar.timed("y", counter_reads(1, count), "the deletion"));
        bench::program_in_pty::settle();

        // The deletion with Down typed with it: until Down is served.
        quillmar.send(f12);
        quillmar.wait_for("Delete Record");
        --count;
        delete_then_down.push_back(
            quillmar.timed("y" + down, counter_reads(2, count), "Down after the deletion"));
        quillmar.send(up);
        quillmar.wait_until(counter_reads(1, count), "Up");
        bench::program_in_pty::settle();

        // At the main menu with nothing changed since its last pass (the visit before made the
        // backup of the deletions above): 1 as soon as the menu shows.
        for (int visit = 0; visit < 2; ++visit) {
            quillmar.send(esc);
            quillmar.wait_for("MAIN MENU");
            if (visit == 0) {
                bench::program_in_pty::settle();
                quillmar.send("1");
                quillmar.wait_until(counter_reads(1, count), "the browser");
            } else {
                menu_key_unchanged.push_back(
                    quillmar.timed("1", counter_reads(1, count), "the browser"));
            }
        }
        bench::program_in_pty::settle();

        // The same right after a deletion: the menu's pass leaves the backup's flush and rename
        // for after its screen, which is when 1 comes.
        quillmar.send(f12);
        quillmar.wait_for("Delete Record");
        --count;
        quillmar.send("y");
        quillmar.wait_until(counter_reads(1, count), "the deletion");
        quillmar.send(esc);
        quillmar.wait_for("MAIN MENU");
        menu_key_changed.push_back(quillmar.timed("1", counter_reads(1, count), "the browser"));
        bench::program_in_pty::settle();
    }
    quillmar.send(esc);
    quillmar.wait_for("MAIN MENU");
    quillmar.end_with("0");

    bench::references ref;
    const auto nothing = [] {};
    ref.copy = bench::reference_copy(data + "contacts.dat", dir, false, runs, nothing);
    ref.flushed = bench::reference_copy(data + "contacts.dat", dir, true, runs, nothing);
    const row rows[] = {
        {"reference: copy of the contact file", ref.copy.ms},
        {"reference: copy + fsync", ref.flushed.ms},
        {"Down, nothing changed: to the screen", median_of(down_alone)},
        {"delete at the front: to the screen", median_of(delete_shown)},
        {"delete, then Down: to Down served", median_of(delete_then_down)},
        {"main menu, 1, nothing changed: served", median_of(menu_key_unchanged)},
        {"main menu, 1, right after a deletion: served", median_of(menu_key_changed)},
    };
    for (const row& r : rows)
        bench::print_row(size, r.step, {r.ms, -1}, ref);
}
}  // namespace

int main(int argc, char** argv)
{
    bool made = false;
    const std::string dir = bench::drive_directory(argc, argv, made);
    std::printf("Keys in a terminal, %s; median of 15 runs (9 at 70,000)\n\n", dir.c_str());
    bench::print_header("family");
    for (std::size_t size : {10000u, 70000u})
        bench_family(size, size >= 70000 ? 9 : 15, dir);
    if (made)
        fs::remove_all(dir);
    return 0;
}

// Times what the user of the contact manager waits for, on generated families of 1,000, 10,000
// and 70,000 contacts: each step from the key to the screen (the store operation together with
// the list rebuild its screen does), the main-menu pass and the start-up to the main menu. Each
// figure is set beside two references taken in this process in the same run: a copy of the
// contact file, and the same copy flushed to the disk. Every figure is the median of several
// runs, each from the same starting files with nothing waiting to be written out.
//
// System calls are counted from /proc/self/io: syscr and syscw count the calls that read and
// write (read, pread, write, copy_file_range, ...), not opens, seeks, flushes or renames.
//
//   contact_bench [directory]   (default: a new directory under /tmp)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/generated_contacts.h"
#include "bench/pty_screen.h"
#include "bench/timing.h"
#include "core/records.h"
#include "platform/files.h"
#include "quillmar/print/contact_list.h"
#include "quillmar/state.h"
#include "quillmar/store/contact_store.h"
#include "quillmar/store/family_files.h"

namespace fs = std::filesystem;

namespace {
using bench::company_names;
using bench::make_contact;
using bench::put_text;

void write_all(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// One family on the disk and the state the program has for it once the main menu has shown:
// the backup and the list made, nothing left to free, nothing waiting to be written out.
struct family_files {
    std::string contacts, events;
    uint32_t count;

    void restore() const
    {
        make_file_names();  // the names again after a reset of the state
        write_all(host_path(data_file), contacts);
        write_all(host_path(event_file), events);
        make_file_names();
        current = 1;
        refresh_family_files();
        dos_screen_drawn();
        ::sync();
    }
};

family_files make_family(std::size_t count, std::mt19937& random)
{
    std::vector<std::string> names = company_names(count, random);
    family_files files;
    files.count = static_cast<uint32_t>(names.size());
    files.contacts.reserve(names.size() * sizeof(profile));
    for (const std::string& name : names) {
        profile p = make_contact(name, random);
        files.contacts.append(reinterpret_cast<const char*>(&p), sizeof p);
    }
    // About one event for every four contacts, in date order; the first contact has three.
    std::size_t event_count = names.size() / 4;
    for (std::size_t i = 0; i < event_count; ++i) {
        e ev;
        char date[16];
        std::snprintf(date, sizeof date, "%02zu/%02zu/95 Mon", i * 12 / event_count + 1,
                      i % 28 + 1);
        put_text(ev.date, sizeof ev.date, date);
        bool first_contact = i % (event_count / 3 + 1) == 0;
        put_text(ev.company, sizeof ev.company,
                 first_contact ? names[0] : names[random() % names.size()]);
        put_text(ev.comment, sizeof ev.comment, "Follow up on the spring order");
        files.events.append(reinterpret_cast<const char*>(&ev), sizeof ev);
    }
    return files;
}

// The program itself in a terminal (a pty): from the key that leaves the title window to the main
// menu on the screen, which the program draws once its first main-menu pass is done. The
// process start before the title window is not part of it.
bench::usage start_in_terminal(const std::string& dir)
{
    bench::program_in_pty quillmar(QUILLMAR_PROGRAM, dir);
    quillmar.wait_for("Press a key");
    const double ms = quillmar.timed(
        "x", [](const bench::screen_cells& s) { return s.showing("MAIN MENU"); }, "MAIN MENU");
    quillmar.end_with("0");
    return {ms, -1};  // the program's calls, not this process's
}

// One step the user waits for: from the key to the screen, the store operation together with the
// list rebuild its screen does. `prepare` runs untimed first, on the restored family.
struct step {
    const char* name;
    std::function<void()> prepare, run;
};

void bench_family(std::size_t size, int runs, const std::string& dir)
{
    std::mt19937 random(static_cast<unsigned>(size));
    family_files files = make_family(size, random);
    files.restore();
    const uint32_t count = files.count;
    const profile* stored = reinterpret_cast<const profile*>(files.contacts.data());
    const std::string middle_name(stored[count / 2 - 1].company, 49);
    // The add form: the contact saved at its place, counted, and the list rebuilt.
    auto add = [&](std::string name, uint32_t expected) {
        record = make_contact(name, random);
        if (save_record()) {
            ++total;
            list_companies();
        }
        if (current != expected)
            std::fprintf(stderr, "%s went to %u, not %u\n", name.c_str(), current, expected);
    };
    auto nothing = [] {};
    auto first_renamed = [] {
        current = 1;
        load_record(1);
        put_text(record.company, sizeof record.company, "Zzyzx Holdings");
    };

    const step steps[] = {
        {"add at the front", nothing, [&] { add("AAA Front Office Supply", 1); }},
        {"add in the middle", nothing,
         [&] { add(middle_name.substr(0, 49 - 6).append(" Annex"), count / 2 + 1); }},
        {"add at the end", nothing, [&] { add("Zzyzx Road Freight", count + 1); }},
        // The browser's edit cycle: the contact stored, then the list rebuilt.
        {"rename, front to end (3 events)", first_renamed,
         [&] {
             move_record();
             list_companies();
             if (current != count)
                 std::fprintf(stderr, "the renamed contact went to %u\n", current);
         }},
        {"edit in place (same company)",
         [] {
             current = 1;
             load_record(1);
             put_text(record.notes, sizeof record.notes, "Calls on Fridays only.");
         },
         [] {
             rewrite_record();
             list_companies();
         }},
        {"delete at the front", [] { current = 1; },
         [] {
             delete_record();
             list_companies();
         }},
        {"main-menu pass, nothing changed", nothing, [] { refresh_family_files(); }},
        // The add form's check when the company field is left, for a new name (every line read).
        {"leaving the company field (duplicate test)",
         [] { put_text(record.company, sizeof record.company, "Zzzz Nothing"); },
         [] { check_duplicate(); }},
        // Not a step of its own: the part of a change's step that the list rebuild takes.
        {"(the list rebuild alone)", [] { list_stale = 1; }, [] { list_companies(); }},
        {"main-menu pass after a deletion",
         [] {
             current = 1;
             delete_record();
             list_companies();
             dos_screen_drawn();
             ::sync();
         },
         [] { refresh_family_files(); }},
        {"(after the screen: the new backup takes its name)",
         [] {
             current = 1;
             delete_record();
             list_companies();
             dos_screen_drawn();
             ::sync();
             refresh_family_files();
         },
         [] { dos_screen_drawn(); }},
        {"(after the screen: freeing the replaced file)",
         [] {
             current = 1;
             delete_record();
             list_companies();
         },
         [] { dos_screen_drawn(); }},
        // Print menu 1 to a file: the whole contact file read, every company written.
        {"print the contact list to a file", [&] { fs::remove(dir + "/prn.txt"); },
         [] { print_list(); }},
        {"browse 1,000 steps", nothing,
         [] {
             for (uint32_t n = 1; n <= 1000; ++n) {
                 current = n;
                 load_record(n);
             }
         }},
        // From the key at the title window to the main menu: the family opened (lock, names,
        // counts) and the first main-menu pass, which has no stamps to go by yet.
        {"start-up to the main menu", [] { reset_state(); },
         [] {
             open_family("contacts");
             refresh_family_files();
         }},
    };

    bench::references ref;
    auto restored = [&] { files.restore(); };
    ref.copy = bench::reference_copy(host_path(data_file), dir, false, runs, restored);
    ref.flushed = bench::reference_copy(host_path(data_file), dir, true, runs, restored);
    bench::print_row(count, "reference: copy of the contact file", ref.copy, ref);
    bench::print_row(count, "reference: copy + fsync", ref.flushed, ref);
    for (const step& s : steps) {
        std::vector<bench::usage> timed;
        for (int i = 0; i < runs; ++i) {
            files.restore();
            s.prepare();
            timed.push_back(bench::measure(s.run));
            dos_screen_drawn();  // the program does this once the screen is drawn
        }
        bench::print_row(count, s.name, bench::median(timed), ref);
    }

    std::vector<bench::usage> timed;
    for (int i = 0; i < runs; ++i) {
        files.restore();
        reset_state();  // gives the family's lock up for the program
        timed.push_back(start_in_terminal(dir));
        std::strcpy(family, "contacts");
    }
    bench::print_row(count, "start-up to the main menu, in a terminal", bench::median(timed), ref);
}
}  // namespace

int main(int argc, char** argv)
{
    bool made = false;
    const std::string dir = bench::drive_directory(argc, argv, made);
    setenv("QUILLMAR_PRN", (dir + "/prn.txt").c_str(), 1);
    reset_state();
    std::strcpy(family, "contacts");
    make_file_names();

    std::printf("Contact store, %s; median of 15 runs (9 at 70,000)\n\n", dir.c_str());
    bench::print_header("family");
    for (std::size_t size : {1000u, 10000u, 70000u})
        bench_family(size, size >= 70000 ? 9 : 15, dir);
    if (made)
        fs::remove_all(dir);
    return 0;
}

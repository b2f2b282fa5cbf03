// Times keys as the user at the terminal feels them: the real quillmar.exe in a pty on generated
// families of 10,000 and 70,000 contacts (and as many events), each change timed from the moment
// its last key is typed until its result is on the screen, and again with a key typed together
// with that last key, timed until that key is served (its result on the screen), so that
// whatever the program does after drawing the change's screen and before it reads the next key
// is counted. Beside them, in the same run: a copy of the contact file and of the event file,
// the same copies with fsync, and with the rename over a file and the directory's fsync after it
// (what a crash-safe rewrite cannot do without); the print of the contact list is set beside
// the plain copy.
//
//   keys_bench [directory]   (default: a new directory under /tmp)
//
// KEYS_BENCH_SIZE=n runs one family of n contacts, 3 runs, to check the benchmark itself.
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
const std::string f12 = "\033[24~", f4 = "\033[14~", f8 = "\033[19~", down = "\033[B",
                  up = "\033[A", home = "\033[H", esc = "\033", alt_e = "\033e", enter = "\r";

using screen_test = std::function<bool(const bench::screen_cells&)>;

double median_of(std::vector<double> runs)
{
    if (runs.empty())
        return -1;
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

std::string repeated(const std::string& keys, int times)
{
    std::string all;
    for (int i = 0; i < times; ++i)
        all += keys;
    return all;
}

std::string numbered(const char* format, int n)
{
    char text[64];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

// The counter of the browser and of the event list (row 21, column 11) reads "n/count", on the
// screen whose title is `title`.
screen_test counter_reads(uint32_t n, uint32_t count, const char* title = "VIEW/EDIT CONTACTS")
{
    const std::string wanted = std::to_string(n) + "/" + std::to_string(count) + " ";
    return [wanted, title](const bench::screen_cells& s) {
        return s.text(21, 11, static_cast<int>(wanted.size())) == wanted && s.showing(title) &&
               !s.showing("MAIN MENU") && !s.showing("ADD ");
    };
}

// The browser, with `count` contacts, whichever is current.
screen_test browser_of(uint32_t count)
{
    const std::string wanted = "/" + std::to_string(count) + " ";
    return [wanted](const bench::screen_cells& s) {
        return s.text(21, 11, 14).find(wanted) != std::string::npos &&
               s.showing("VIEW/EDIT CONTACTS") && s.showing("ALT-List") &&
               !s.showing("ADD CONTACTS");
    };
}

// The add form, empty for the next contact (its company field blank), or with `typed` as the
// first character of the next contact's company.
screen_test add_form_ready(char typed = ' ')
{
    return [typed](const bench::screen_cells& s) {
        return s.showing("ADD CONTACTS") && s.text(7, 20, 1) == std::string(1, typed) &&
               s.text(7, 21, 48) == std::string(48, ' ');
    };
}

screen_test showing(const std::string& text)
{
    return [text](const bench::screen_cells& s) { return s.showing(text); };
}

screen_test not_showing(const std::string& text)
{
    return [text](const bench::screen_cells& s) { return !s.showing(text); };
}

// A change timed two ways: to its screen, and to the next key served with it.
struct change_times {
    std::vector<double> shown, next_key;
};

// One family in the program, driven from the browser at contact 1.
class family_session {
public:
    family_session(bench::program_in_pty& quillmar, uint32_t count, uint32_t events,
                   std::string middle_name)
        : quillmar_(quillmar), count_(count), events_(events), middle_(std::move(middle_name))
    {
    }

    // Down with nothing changed: the reference for a key served at once.
    double down_alone()
    {
        const double ms = quillmar_.timed(down, counter_reads(2, count_), "Down");
        back_to_first(up);
        return ms;
    }

    // The deletion of the first contact (F12, then y), to its screen or with Down typed with y.
    void delete_first(change_times& times)
    {
        for (bool with_key : {false, true}) {
            quillmar_.send(f12);
            quillmar_.wait_for("Delete Record");
            --count_;
            if (with_key) {
                times.next_key.push_back(
                    quillmar_.timed("y" + down, counter_reads(2, count_), "Down after deleting"));
                back_to_first(up);
            } else {
                times.shown.push_back(quillmar_.timed("y", counter_reads(1, count_), "deleted"));
                bench::program_in_pty::settle();
            }
        }
    }

    // Two contacts typed into the add form (F4), each stored by the Enter that leaves its notes:
    // the first timed until the form is empty for the next, the second with the next contact's
    // first letter typed with that Enter, until the letter shows. Esc then leaves the form.
    void add(const std::string& first, const std::string& second, change_times& times)
    {
        quillmar_.send(f4);
        quillmar_.wait_for("ADD CONTACTS");
        for (bool with_key : {false, true}) {
            // The company and the 12 fields after it; the notes' Enter stores the contact.
            quillmar_.send((with_key ? second : first) + repeated(enter, 13));
            bench::program_in_pty::settle();
            ++count_;
            if (with_key)
                times.next_key.push_back(
                    quillmar_.timed(enter + "Q", add_form_ready('Q'), "Q after storing"));
            else
                times.shown.push_back(quillmar_.timed(enter, add_form_ready(), "contact stored"));
            bench::program_in_pty::settle();
        }
        quillmar_.send(esc);
        quillmar_.wait_until(browser_of(count_), "the browser after the add form");
        back_to_first(home);
    }
    void add_at_front(int n, change_times& times)
    {
        add(numbered("AAA Front %05d", 2 * n), numbered("AAA Front %05d", 2 * n + 1), times);
    }
    void add_in_middle(int n, change_times& times)
    {
        add(middle_ + numbered(" Annex %04d", 2 * n), middle_ + numbered(" Annex %04d", 2 * n + 1),
            times);
    }
    // Names after every other, and after the renamed ones too ("ZZZZZ" > "ZZZZ R").
    void add_at_end(int n, change_times& times)
    {
        add(numbered("Zzzzz End %05d", 2 * n), numbered("Zzzzz End %05d", 2 * n + 1), times);
        appended_ += 2;
    }

    // The first contact renamed in the browser's edit (F8): a prefix typed before its company
    // moves it behind every contact but the ones added at the end, then Enter through the fields;
    // the notes' Enter stores it. Timed until the browser shows it at its new place, or with Up
    // typed with that Enter, until the contact before it shows.
    void rename_first(int n, change_times& times)
    {
        for (bool with_key : {false, true}) {
            quillmar_.send(f8);
            quillmar_.wait_for("Cancel Edit");
            quillmar_.send(numbered("Zzzz R%05d ", 2 * n + (with_key ? 1 : 0)) +
                           repeated(enter, 13));
            bench::program_in_pty::settle();
            const uint32_t place = count_ - appended_;
            if (with_key)
                times.next_key.push_back(
                    quillmar_.timed(enter + up, counter_reads(place - 1, count_), "Up after"));
            else
                times.shown.push_back(
                    quillmar_.timed(enter, counter_reads(place, count_), "the renamed contact"));
            bench::program_in_pty::settle();
            back_to_first(home);
        }
    }

    // An event for the first contact (Alt-E): a date and a message typed, the message's Enter
    // stores it. Timed until the form is gone, or with Down typed with that Enter, until the
    // second contact shows.
    void add_event(change_times& times)
    {
        for (bool with_key : {false, true}) {
            quillmar_.send(alt_e);
            quillmar_.wait_for("ADD EVENT");
            quillmar_.send("061595Bench call back");  // a whole date needs no Enter
            bench::program_in_pty::settle();
            ++events_;
            if (with_key) {
                times.next_key.push_back(
                    quillmar_.timed(enter + down, counter_reads(2, count_), "Down after"));
                back_to_first(up);
            } else {
                times.shown.push_back(
                    quillmar_.timed(enter, not_showing("ADD EVENT"), "the event stored"));
                bench::program_in_pty::settle();
            }
        }
    }

    // At the main menu: `1` as soon as the menu shows, with nothing changed since the menu's last
    // pass (the visit before made the backup), and right after a deletion, when the menu's pass
    // has left the backup's flush and rename for after its screen.
    void menu_key(std::vector<double>& unchanged, std::vector<double>& changed)
    {
        for (int visit = 0; visit < 2; ++visit) {
            quillmar_.send(esc);
            quillmar_.wait_for("MAIN MENU");
            if (visit == 0) {
                bench::program_in_pty::settle();
                quillmar_.send("1");
                quillmar_.wait_until(counter_reads(1, count_), "the browser");
            } else {
                unchanged.push_back(quillmar_.timed("1", counter_reads(1, count_), "the browser"));
            }
        }
        bench::program_in_pty::settle();
        quillmar_.send(f12);
        quillmar_.wait_for("Delete Record");
        --count_;
        quillmar_.send("y");
        quillmar_.wait_until(counter_reads(1, count_), "deleted");
        quillmar_.send(esc);
        quillmar_.wait_for("MAIN MENU");
        changed.push_back(quillmar_.timed("1", counter_reads(1, count_), "the browser"));
        bench::program_in_pty::settle();
    }

    // From the browser to the event list (main menu 2), the first event deleted (F12, then y),
    // to its screen or with Down typed with y, and back to the browser.
    void delete_first_event(change_times& times)
    {
        to_menu();
        quillmar_.send("2");
        quillmar_.wait_for("VIEW/EDIT EVENTS");
        // The list opens at the event added last; Home goes to the first.
        quillmar_.send(home);
        quillmar_.wait_until(counter_reads(1, events_, "VIEW/EDIT EVENTS"), "the event list");
        bench::program_in_pty::settle();
        for (bool with_key : {false, true}) {
            quillmar_.send(f12);
            quillmar_.wait_for("Delete Record");
            --events_;
            if (with_key) {
                times.next_key.push_back(quillmar_.timed(
                    "y" + down, counter_reads(2, events_, "VIEW/EDIT EVENTS"), "Down after"));
                quillmar_.send(up);
                quillmar_.wait_until(counter_reads(1, events_, "VIEW/EDIT EVENTS"), "Up");
            } else {
                times.shown.push_back(quillmar_.timed(
                    "y", counter_reads(1, events_, "VIEW/EDIT EVENTS"), "event deleted"));
            }
            bench::program_in_pty::settle();
        }
        to_browser();
    }

    // The contact list printed (print menu 1, to a file) with 2 typed with it, until the window
    // that 2 opens shows; and 2 alone, the same window with nothing printed.
    void print_list(const std::string& printed, std::vector<double>& with_print,
                    std::vector<double>& alone)
    {
        to_menu();
        quillmar_.send("4");
        quillmar_.wait_for("PRINT MENU");
        for (bool print : {true, false}) {
            fs::remove(printed);
            bench::program_in_pty::settle();
            const std::string keys = print ? "12" : "2";
            (print ? with_print : alone)
                .push_back(
                    quillmar_.timed(keys, showing("Select what you wish"), "PRINT CONTACTS"));
            quillmar_.send(esc);
            quillmar_.wait_until(
                [](const bench::screen_cells& s) {
                    return s.showing("PRINT MENU") && !s.showing("Select what you wish");
                },
                "the print menu");
        }
        quillmar_.send(esc);
        quillmar_.wait_for("MAIN MENU");
        quillmar_.send("1");
        quillmar_.wait_until(counter_reads(1, count_), "the browser");
        bench::program_in_pty::settle();
    }

    void leave()
    {
        to_menu();
        quillmar_.end_with("0");
    }

private:
    void back_to_first(const std::string& key)
    {
        quillmar_.send(key);
        quillmar_.wait_until(counter_reads(1, count_), "contact 1");
        bench::program_in_pty::settle();
    }
    void to_menu()
    {
        quillmar_.send(esc);
        quillmar_.wait_for("MAIN MENU");
    }
    void to_browser()
    {
        to_menu();
        quillmar_.send("1");
        quillmar_.wait_until(counter_reads(1, count_), "the browser");
        bench::program_in_pty::settle();
    }

    bench::program_in_pty& quillmar_;
    uint32_t count_, events_;
    std::string middle_;
    uint32_t appended_ = 0;
};

// The family's files: `size` contacts and as many events, in date order over one year.
struct family_files {
    std::string contacts, events;
    std::string middle_name;  // the company of the contact in the middle, cut short
};

family_files make_family(std::size_t size)
{
    std::mt19937 random(static_cast<unsigned>(size));
    const std::vector<std::string> names = bench::company_names(size, random);
    family_files files;
    for (const std::string& name : names) {
        profile p = bench::make_contact(name, random);
        files.contacts.append(reinterpret_cast<const char*>(&p), sizeof p);
    }
    for (std::size_t i = 0; i < size; ++i) {
        e ev;
        const std::size_t day = i * 12 * 28 / size;
        bench::put_text(ev.date, sizeof ev.date,
                        numbered("%02d/", static_cast<int>(day / 28 + 1)) +
                            numbered("%02d/95 Mon", static_cast<int>(day % 28 + 1)));
        bench::put_text(ev.company, sizeof ev.company, names[random() % names.size()]);
        bench::put_text(ev.comment, sizeof ev.comment, "Follow up on the spring order");
        files.events.append(reinterpret_cast<const char*>(&ev), sizeof ev);
    }
    files.middle_name = names[names.size() / 2].substr(0, 30);
    return files;
}

struct row {
    const char* step;
    double shown, next_key;  // ms; -1: not measured
    const bench::usage* against;
    const char* against_name;
};

void print_rows(std::size_t size, const std::vector<row>& rows)
{
    for (const row& r : rows) {
        char shown[32] = "", shown_x[32] = "", next[32] = "", next_x[32] = "";
        if (r.shown >= 0) {
            std::snprintf(shown, sizeof shown, "%.2f", r.shown);
            std::snprintf(shown_x, sizeof shown_x, "%.2f", r.shown / r.against->ms);
        }
        if (r.next_key >= 0) {
            std::snprintf(next, sizeof next, "%.2f", r.next_key);
            std::snprintf(next_x, sizeof next_x, "%.2f", r.next_key / r.against->ms);
        }
        std::printf("| %6zu | %-46s | %8s | %6s | %8s | %6s | %-14s |\n", size, r.step, shown,
                    shown_x, next, next_x, r.against_name);
    }
}

// The start-up: from the key at the title window to the main menu on the screen, or with `1`
// typed with that key, until the browser shows (the first key served). A new run of the program
// each time, on the same files.
void start_up(const char* program, const std::string& dir, uint32_t count, int runs,
              std::vector<double>& menu, std::vector<double>& first_key)
{
    for (int i = 0; i < 2 * runs; ++i) {
        bench::program_in_pty quillmar(program, dir);
        quillmar.wait_for("Press a key");
        bench::program_in_pty::settle();
        if (i % 2 == 0) {
            menu.push_back(quillmar.timed(" ", showing("MAIN MENU"), "MAIN MENU"));
            bench::program_in_pty::settle();
            quillmar.end_with("0");
        } else {
            first_key.push_back(quillmar.timed(" 1", counter_reads(1, count), "the browser"));
            bench::program_in_pty::settle();
            quillmar.send(esc);
            quillmar.wait_for("MAIN MENU");
            quillmar.end_with("0");
        }
    }
}

void bench_family(std::size_t size, int runs, const std::string& dir)
{
    const family_files files = make_family(size);
    const std::string data = dir + "/quillmar/data/";
    for (const char* name :
         {"contacts.dat", "contacts.evn", "contacts.bkc", "contacts.bke", "contacts.lst"})
        fs::remove(data + name);
    std::ofstream(data + "contacts.dat", std::ios::binary) << files.contacts;
    std::ofstream(data + "contacts.evn", std::ios::binary) << files.events;
    ::sync();
    const auto count = static_cast<uint32_t>(size);
    const std::string printed = dir + "/prn.txt";

    // Another build of the program (an older one, to compare) may be named in KEYS_BENCH_PROGRAM.
    const char* named = std::getenv("KEYS_BENCH_PROGRAM");
    const char* program = named != nullptr ? named : QUILLMAR_PROGRAM;
    std::vector<double> menu_shown, first_key;
    start_up(program, dir, count, runs, menu_shown, first_key);

    bench::program_in_pty quillmar(program, dir);
    quillmar.wait_for("Press a key");
    quillmar.send(" ");
    quillmar.wait_for("MAIN MENU");
    bench::program_in_pty::settle();
    quillmar.send("1");
    quillmar.wait_until(counter_reads(1, count), "the browser");
    bench::program_in_pty::settle();

    family_session family(quillmar, count, count, files.middle_name);
    std::vector<double> down_alone, menu_unchanged, menu_changed, printing, print_menu_key;
    change_times deleted, front, middle, end, renamed, event_added, event_deleted;
    for (int i = 0; i < runs; ++i) {
        down_alone.push_back(family.down_alone());
        family.delete_first(deleted);
        family.add_at_front(i, front);
        family.add_in_middle(i, middle);
        family.add_at_end(i, end);
        family.rename_first(i, renamed);
        family.add_event(event_added);
        family.delete_first_event(event_deleted);
        family.menu_key(menu_unchanged, menu_changed);
        family.print_list(printed, printing, print_menu_key);
    }
    family.leave();
    fs::remove(printed);

    bench::references contacts, events;
    const auto nothing = [] {};
    contacts.copy = bench::reference_copy(data + "contacts.dat", dir, false, runs, nothing);
    contacts.flushed = bench::reference_copy(data + "contacts.dat", dir, true, runs, nothing);
    events.copy = bench::reference_copy(data + "contacts.evn", dir, false, runs, nothing);
    events.flushed = bench::reference_copy(data + "contacts.evn", dir, true, runs, nothing);
    const bench::usage contacts_replaced =
        bench::reference_replace(data + "contacts.dat", dir, runs);
    const bench::usage events_replaced = bench::reference_replace(data + "contacts.evn", dir, runs);
    const bench::usage* c = &contacts.flushed;
    const bench::usage* v = &events.flushed;
    const char* cf = "contacts+fsync";
    const char* vf = "events+fsync";
    print_rows(
        size,
        {
            {"reference: copy of the contact file", contacts.copy.ms, -1, c, cf},
            {"reference: copy + fsync", contacts.flushed.ms, -1, c, cf},
            {"reference: copy + fsync + rename + dir fsync", contacts_replaced.ms, -1, c, cf},
            {"reference: copy of the event file", events.copy.ms, -1, v, vf},
            {"reference: copy + fsync", events.flushed.ms, -1, v, vf},
            {"reference: copy + fsync + rename + dir fsync", events_replaced.ms, -1, v, vf},
            {"Down, nothing changed (Down)", median_of(down_alone), -1, c, cf},
            {"add at the front (Q)", median_of(front.shown), median_of(front.next_key), c, cf},
            {"add in the middle (Q)", median_of(middle.shown), median_of(middle.next_key), c, cf},
            {"add at the end (Q)", median_of(end.shown), median_of(end.next_key), c, cf},
            {"rename, front to end (Up)", median_of(renamed.shown), median_of(renamed.next_key), c,
             cf},
            {"delete at the front (Down)", median_of(deleted.shown), median_of(deleted.next_key), c,
             cf},
            {"event add, Alt-E (Down)", median_of(event_added.shown),
             median_of(event_added.next_key), v, vf},
            {"event delete at the front (Down)", median_of(event_deleted.shown),
             median_of(event_deleted.next_key), v, vf},
            {"main menu, 1, nothing changed", -1, median_of(menu_unchanged), c, cf},
            {"main menu, 1, right after a deletion", -1, median_of(menu_changed), c, cf},
            {"start-up: the menu / 1 served", median_of(menu_shown), median_of(first_key), c, cf},
            {"print menu, 2 alone", -1, median_of(print_menu_key), &contacts.copy, "contacts copy"},
            {"print the contact list to a file (2)", -1, median_of(printing), &contacts.copy,
             "contacts copy"},
        });
}
}  // namespace

int main(int argc, char** argv)
{
    bool made = false;
    const std::string dir = bench::drive_directory(argc, argv, made);
    setenv("QUILLMAR_PRN", (dir + "/prn.txt").c_str(), 1);
    std::printf("Keys in a terminal, %s; median of 15 runs (9 at 70,000)\n\n", dir.c_str());
    std::printf("| family | %-46s | %8s | %6s | %8s | %6s | %-14s |\n",
                "step (the key typed after)", "screen", "x", "next key", "x", "against");
    std::printf(
        "|-------:|:-----------------------------------------------|---------:|-------:|"
        "---------:|-------:|:---------------|\n");
    if (const char* one = std::getenv("KEYS_BENCH_SIZE")) {
        bench_family(std::strtoul(one, nullptr, 10), 3, dir);
    } else {
        for (std::size_t size : {10000u, 70000u})
            bench_family(size, size >= 70000 ? 9 : 15, dir);
    }
    if (made)
        fs::remove_all(dir);
    return 0;
}

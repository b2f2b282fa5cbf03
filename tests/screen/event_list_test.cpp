// The event list on scripted keys: which events fill the five slots, moving the current event,
// adding, editing and deleting from the list, and the screen of a family without events.
#include "quillmar/screens/event_list.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/fault.h"
#include "platform/keys.h"
#include "pop/pop.h"
#include "quillmar/state.h"
#include "tests/screen/event_screen_fixture.h"
#include "tests/unit/ignored_faults.h"
#include "tests/unit/ordinary_user.h"

namespace {
// Shared data for the event list tests. `numbered` builds records for the event file, while
// `numbered_lines` and `showing` give the same events as text, so all three have to agree on dates
// and labels: event 3 is "01/03/26 E3" in each.
class event_list_test : public event_screens {
protected:
    // Pads the day to two digits, so 3 gives "01/03/26" and 10 gives "01/10/26". The eight
    // characters matter because `make_event` copies eight and `line_of` reads eight. Nothing
    // checks k, so it has to stay within 1 .. 31.
    static std::string day_in_january(int k)
    {
        return std::string("01/") + (k < 10 ? "0" : "") + std::to_string(k) + "/26";
    }
    // Events E1 .. En of Acme Tools, dated 01/01/26 .. 01/nn/26, one a day.
    static std::vector<e> numbered(int n)
    {
        std::vector<e> recs;
        for (int k = 1; k <= n; ++k)
            recs.push_back(event_of("Acme Tools", day_in_january(k), "E" + std::to_string(k)));
        return recs;
    }
    // The events of `numbered` in the form that `given` takes and `stored` returns, so a test can
    // use one call for the file before and another for the file after.
    static std::vector<std::string> numbered_lines(int n)
    {
        std::vector<std::string> lines;
        for (int k = 1; k <= n; ++k)
            lines.push_back(day_in_january(k) + " E" + std::to_string(k));
        return lines;
    }
    // The slots showing events first .. first + count - 1 of `numbered`, `white` the current.
    static slots_shown showing(int first, int count, int white)
    {
        slots_shown s;
        for (int k = first; k < first + count; ++k)
            s.lines.push_back(day_in_january(k) + " E" + std::to_string(k));
        // `shown_slots` reports five slots every time, with "" for a blank one, so a shorter list
        // is padded to match: `showing(1, 3, 1)` holds E1, E2, E3 and two empty lines.
        s.lines.resize(5);
        s.white = white;
        return s;
    }

    // The screen under test, as a function without arguments or result to hand to `play`.
    static void run_list() { edit_events(); }
};

// With six or more events the first one shown is current - 2, held within 1 .. n - 4, and the
// white slot is current - first + 1. For 7 of 10 that is first 5, slot 3; for 9 of 10 it would be
// 7, is held at 6, and the white slot becomes 4. With fewer than six the first is 1.
TEST_F(event_list_test, the_slots_keep_the_current_event_in_the_middle_whenever_they_can)
{
    struct row {
        int n;
        uint32_t current;
        int first;  // the first event shown
        int white;  // the slot of the current event
    };
    const row rows[] = {
        {3, 1, 1, 1},                  // fewer than six: all of them, the rest of the slots blank
        {5, 5, 1, 5},  {10, 5, 3, 3},  // in the middle slot
        {10, 9, 6, 4},                 // near the end: the last five
        {10, 8, 6, 3},                 // c = n - 2 is already "near the end"
        {10, 7, 5, 3}, {10, 3, 1, 3},  {10, 2, 1, 2},  // near the start: the first five
        {10, 1, 1, 1}, {10, 10, 6, 5}, {6, 4, 2, 3},  {6, 3, 1, 3},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::to_string(r.current) + " of " + std::to_string(r.n));
        // This has to come before any key is scripted, since it replaces the whole script. It also
        // closes windows that a failed row may have left, which would upset the check of `pop_num`
        // in the next one.
        fresh_keys();
        given_family({contact("Acme Tools")}, numbered(r.n));
        event_current = r.current;
        const int shown = std::min(r.n, 5);
        // The check runs at its place in the script, while the list is still on the screen and
        // before the Esc that closes it. It refers to `r` and `shown`, so `play` has to run within
        // the same pass of the loop.
        keys.then([&] {
                EXPECT_EQ(shown_slots(), showing(r.first, shown, r.white));
                EXPECT_EQ(counter(), std::to_string(r.current) + "/" + std::to_string(r.n));
                EXPECT_EQ(list_window.attr(2, 18), 0x75) << "the counter is magenta";
                // A yellow rule under every slot but the last one shown.
                for (int slot = 1; slot <= 5; ++slot) {
                    // Slot k takes rows 3k + 1 to 3k + 3, and the rule belongs in the last of
                    // them, so slot 1 has it in row 6. The third row of slot 5 is row 18, where
                    // the counter stands, which is why that slot is never expected to be blank
                    // below. With three events, slots 1 and 2 are ruled and slots 3 and 4 are not.
                    std::string below = list_window.text(1, 3 * slot + 3, 60);
                    if (slot < shown) {
                        EXPECT_EQ(below, std::string(60, '\xC4')) << "slot " << slot;
                        EXPECT_EQ(list_window.attr(1, 3 * slot + 3), 0x7E);
                    } else if (slot < 5) {
                        EXPECT_EQ(below, std::string(60, ' ')) << "slot " << slot;
                    }
                }
                EXPECT_EQ(list_window.attr(17, 4), 0x78) << "the company is dark grey";
                EXPECT_EQ(list_window.attr(2, 5), 0x78) << "the message is dark grey";
            })
            .key(esc);
        play(run_list);
        // Leaving the list has to close its own window, or the count of open windows stays above
        // zero.
        EXPECT_EQ(pop_num, 0);
    }
}

// Both rows of a slot fill the 60 columns exactly. The first is a blank, 12 characters of date and
// weekday, three blanks, 43 of company and a blank. The second is a blank, the 56 characters of
// this message and three blanks of padding, so leftovers at the end of either row would show.
TEST_F(event_list_test, a_slot_shows_the_date_the_company_cut_to_43_and_the_message)
{
    const std::string company = "Northwestern Consolidated Machine Tool Company 1";  // 48
    const std::string message = "Ask about the spring order and the new price list, twice";
    given_family({contact(company)}, {event_of(company, "02/03/26", message)});
    keys.then([&] {
            EXPECT_EQ(list_window.text(1, 4, 60), " 02/03/26 Tue   " + company.substr(0, 43) + " ");
            EXPECT_EQ(list_window.text(1, 5, 60),
                      " " + message + std::string(59 - message.size(), ' '));
        })
        .key(esc);
    play(run_list);
}

// PgUp and PgDn move by four events and the arrows by one, all stopping at the ends of the file:
// PgUp takes 9 to 5 and 3 to 1, PgDn takes 2 to 6 and 8 to 10. Left acts as Up, and Right as Down.
TEST_F(event_list_test, list_keys_move_the_current_event_within_the_file)
{
    struct row {
        const char* what;
        uint32_t from;
        unsigned char scan_code;
        uint32_t to;
    };
    const row rows[] = {
        {"PgUp from 3", 3, scan::page_up, 1},
        {"PgUp from 4", 4, scan::page_up, 1},
        {"PgUp from 5", 5, scan::page_up, 1},
        {"PgUp from 9", 9, scan::page_up, 5},
        {"PgDn from 2", 2, scan::page_down, 6},
        {"PgDn from 8", 8, scan::page_down, 10},
        {"PgDn from 10", 10, scan::page_down, 10},
        {"Up from 1", 1, scan::up, 1},
        {"Up from 6", 6, scan::up, 5},
        {"Left from 6", 6, scan::left, 5},
        {"Down from 10", 10, scan::down, 10},
        {"Down from 4", 4, scan::down, 5},
        {"Right from 4", 4, scan::right, 5},
        {"Home from 7", 7, scan::home, 1},
        {"End from 2", 2, scan::end, 10},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        fresh_keys();
        given_family({contact("Acme Tools")}, numbered(10));
        event_current = r.from;
        keys.ext(r.scan_code)
            .then([&] {
                EXPECT_EQ(counter(), std::to_string(r.to) + "/10");
                slots_shown s = shown_slots();
                // Without a white slot the next line would index the lines at -1. A failed ASSERT
                // leaves only this lambda, so the script still goes on to its Esc. `substr(9)`
                // there drops "MM/DD/YY " and leaves the label.
                ASSERT_GT(s.white, 0);
                EXPECT_EQ(s.lines[s.white - 1].substr(9), "E" + std::to_string(r.to));
            })
            .key(esc);
        play(run_list);
        EXPECT_EQ(event_current, r.to) << "the list keeps its place for the next visit";
    }
}

// The new event goes into the file by date, and after an event of the same date: 01/20/26 lands
// behind B, as 3 of 4. The list starts on event 3, so the first and last rows show that the
// current event follows the new one instead of keeping its old number.
TEST_F(event_list_test, an_event_added_with_f4_becomes_the_current_event)
{
    struct row {
        const char* date_keys;
        std::vector<std::string> after;  // dates and labels in the file
        const char* counter;
    };
    const std::vector<e> three = {event_of("Acme Tools", "01/10/26", "A"),
                                  event_of("Acme Tools", "01/20/26", "B"),
                                  event_of("Acme Tools", "01/30/26", "C")};
    const row rows[] = {
        {"010526", {"01/05/26 Early", "01/10/26 A", "01/20/26 B", "01/30/26 C"}, "1/4"},
        {"012026", {"01/10/26 A", "01/20/26 B", "01/20/26 Early", "01/30/26 C"}, "3/4"},
        {"020126", {"01/10/26 A", "01/20/26 B", "01/30/26 C", "02/01/26 Early"}, "4/4"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.date_keys);
        fresh_keys();
        given_family({contact("Acme Tools")}, three);
        event_current = 3;
        // The sixth digit completes the date and moves on to the company, so no Enter follows it.
        // The message is typed as "early" and stored as "Early". After saving, the form is ready
        // for another event, hence the extra Esc below.
        keys.ext(scan::f4).text(r.date_keys).text("Acme Tools").key(enter).text("early").key(enter);
        keys.key(esc);  // in the date of the next event: the form ends
        keys.then([&] {
                EXPECT_EQ(counter(), r.counter);
                slots_shown s = shown_slots();
                ASSERT_GT(s.white, 0);
                EXPECT_EQ(s.lines[s.white - 1].substr(9), "Early");
            })
            .key(esc);
        play(run_list);
        EXPECT_EQ(stored(), r.after);
        EXPECT_EQ(event_total, 4u);
    }
}

// Each row edits Baker's event, the second of four, and compares the whole file afterwards. A
// changed date moves the record to its place in date order and the current event goes with it; Esc
// at any point drops everything typed, including a date already completed.
TEST_F(event_list_test, f8_rewrites_a_message_in_place_and_moves_a_re_dated_event)
{
    struct row {
        const char* what;
        strokes keys;  // after F8; 0 is followed by a scan code
        std::vector<e> after;
        uint32_t current_after;
    };
    const e a = event_of("Able Co", "01/01/26", "A");
    const e b = event_of("Baker Inc", "03/01/26", "B");
    const e c = event_of("Cole Ltd", "05/01/26", "C");
    const e d = event_of("Dane Bros", "07/01/26", "D");
    const auto b_as = [&](const char* date, const char* label) {
        return event_of("Baker Inc", date, label);
    };
    // Ctrl-End clears the old message first, so that "Call back" replaces the "B" instead of being
    // typed over its start. The 0 makes `press` send the next code as a scan code.
    const strokes call_back = {0,   scan::ctrl_end, 'c', 'a', 'l', 'l', ' ', 'b', 'a', 'c',
                               'k', enter};
    // Joins two scripts. `first` is taken by value, so the caller's strokes stay as they were.
    const auto then = [](strokes first, const strokes& rest) {
        first.insert(first.end(), rest.begin(), rest.end());
        return first;
    };
    // The order is by real date and not by the text: 12/01/25 sorts before 01/01/26 because of its
    // year, and becomes event 1. 06/01/26 falls between Cole's 05/01/26 and Dane's 07/01/26, and
    // becomes event 3. Tab fills in today, which is 12/22/26 in these tests, so the event goes
    // last. Once the date is complete, the final Enter is the one that ends the message.
    const row rows[] = {
        {"only the message", then({enter}, call_back), {a, b_as("03/01/26", "Call back"), c, d}, 2},
        {"a later date", typed("060126") + strokes{enter}, {a, c, b_as("06/01/26", "B"), d}, 3},
        {"an earlier date", typed("120125") + strokes{enter}, {b_as("12/01/25", "B"), a, c, d}, 1},
        {"Tab: today, the last", {tab, enter}, {a, c, d, b_as("12/22/26", "B")}, 4},
        {"date and message",
         then({'0', '6', '0', '1', '2', '6'}, call_back),
         {a, c, b_as("06/01/26", "Call back"), d},
         3},
        {"Esc in the date", {esc}, {a, b, c, d}, 2},
        {"Esc in the message after a new date",
         {'0', '6', '0', '1', '2', '6', 'x', esc},
         {a, b, c, d},
         2},
        {"Esc in the message after typing", {enter, 'x', 'y', esc}, {a, b, c, d}, 2},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        fresh_keys();
        given_family({}, {a, b, c, d});
        event_current = 2;
        keys.ext(scan::f8).then([&] {
            EXPECT_EQ(form_window.text(1, 1, 13), " EDIT EVENT -");
            EXPECT_EQ(form_window.text(11, 4, 12), "03/01/26 Sun");
            EXPECT_EQ(form_window.attr(11, 4), 0x0A) << "the date is being edited";
            EXPECT_EQ(trimmed(form_window.text(11, 5, 49)), "Baker Inc");
            EXPECT_EQ(form_window.text(11, 6, 1), "B");
        });
        press(r.keys);
        keys.then([&] {
                EXPECT_EQ(pop_num, 1) << "the edit form is closed";
                EXPECT_EQ(counter(), std::to_string(r.current_after) + "/4");
                // With fewer than six events the list starts at event 1, so the white slot has the
                // same number as the current event.
                EXPECT_EQ(shown_slots().white, static_cast<int>(r.current_after));
            })
            .key(esc);
        play(run_list);
        // Comparing bytes instead of lines also covers the weekday, the company and the padding,
        // which `stored` leaves out.
        EXPECT_EQ(file_bytes(), bytes_of(r.after));
        EXPECT_EQ(event_current, r.current_after);
    }
}

// In a family this user may only read, F8 still shows the current event to be edited, as it
// stands, without a FILE ERROR for merely reading it; only the change is refused, once.
TEST_F(event_list_test, f8_in_a_read_only_family_shows_the_current_event)
{
    const e a = event_of("Able Co", "01/01/26", "A");
    const e b = event_of("Baker Inc", "03/01/26", "B");
    given_family({}, {a, b});
    event_current = 1;  // the list reads every slot, so Baker's event is the one read last
    // The file mode means nothing to a process running as root, so the list has to be played as an
    // ordinary user, and that user needs access to the drive's files. Only the event file then
    // loses its write permission.
    hand_over(drive.path(""));
    std::filesystem::permissions(drive.path(event_path), std::filesystem::perms::owner_read);
    RUN_AS_ORDINARY_USER([&] {
        // The count starts at zero here, so the check inside the form sees only faults from
        // opening the list and reading the event, and the last check adds the one from the refused
        // change.
        faults_asked = 0;
        install_fault_handler(ignore_fault);
        family_read_only = 1;
        keys.ext(scan::f8).then([&] {
            EXPECT_EQ(faults_asked, 0) << "reading the event is no fault";
            EXPECT_EQ(trimmed(form_window.text(11, 5, 49)), "Able Co");
            EXPECT_EQ(form_window.text(11, 6, 1), "A");
        });
        press(typed("060126") + strokes{enter, enter});
        keys.key(esc);
        play(run_list);
        EXPECT_EQ(faults_asked, 1) << "the change is refused with one FILE ERROR";
        // The handler is global, so it is taken out again before other tests run.
        install_fault_handler(nullptr);
    });
    EXPECT_EQ(file_bytes(), bytes_of({a, b}));
}

TEST_F(event_list_test, f8_on_an_event_without_a_date_gives_it_today)
{
    e undated = event_of("Able Co", "", "X");
    // Blanks the 12 characters of date and weekday that `make_event` filled in, and leaves the NUL
    // in the thirteenth byte alone.
    std::memset(undated.date, ' ', 12);
    const e a = event_of("Able Co", "01/01/26", "A");
    const e z = event_of("Able Co", "12/30/26", "Z");
    given_family({}, {undated, a, z});
    event_current = 1;
    // The first Enter accepts the date that the form offers, which is today, and the second keeps
    // the message. Dated 12/22/26, the event moves from the first place to between A and Z, so it
    // becomes event 2.
    press({0, scan::f8, enter, enter, esc});
    play(run_list);
    EXPECT_EQ(file_bytes(), bytes_of({a, event_of("Able Co", "12/22/26", "X"), z}));
    EXPECT_EQ(event_current, 2u);
}

// After a deletion the following event takes the current place, so deleting 2 of 3 leaves 2/2 on
// the old third event. Deleting the last one steps back instead. Only y or Y deletes; n and Enter
// leave the file as it was.
TEST_F(event_list_test, f12_deletes_the_current_event_after_a_y)
{
    struct row {
        const char* what;
        std::vector<std::string> before;
        uint32_t current;
        int answer;
        std::vector<std::string> after;
        const char* counter;  // nullptr: the screen has closed by itself
    };
    const std::vector<std::string> three = {"01/01/26 A", "02/01/26 B", "03/01/26 C"};
    const row rows[] = {
        {"N keeps it", three, 2, 'n', three, "2/3"},
        {"Enter keeps it", three, 2, enter, three, "2/3"},
        {"y deletes it", three, 2, 'y', {"01/01/26 A", "03/01/26 C"}, "2/2"},
        {"Y on the last one", three, 3, 'Y', {"01/01/26 A", "02/01/26 B"}, "2/2"},
        {"the only one: the screen ends", {"01/01/26 A"}, 1, 'y', {}, nullptr},
        {"six become five: the last slot keeps its event", numbered_lines(6), 6, 'y',
         numbered_lines(5), "5/5"},
        {"five become four: the fifth slot is blanked",
         numbered_lines(5),
         1,
         'y',
         {"01/02/26 E2", "01/03/26 E3", "01/04/26 E4", "01/05/26 E5"},
         "1/4"},
    };
    // The rows script an answer after F12, so they need the question to be asked.
    confirm = 1;
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        fresh_keys();
        given(r.before);
        event_current = r.current;
        keys.ext(scan::f12).key(r.answer);
        // When the only event is deleted the screen ends by itself, so no Esc is scripted for that
        // row. `keys_left` below then shows in every row that the screen took exactly the keys it
        // was given.
        if (r.counter)
            keys.then([&] {
                    EXPECT_EQ(counter(), r.counter);
                    slots_shown s = shown_slots();
                    std::vector<std::string> lines = r.after;
                    lines.resize(5);
                    EXPECT_EQ(s.lines, lines) << "the slots are drawn again from the file";
                    strokes ruled;
                    // Every slot shown has a rule except the last, and slot 5 has none in any
                    // case: two remaining events give a rule under slot 1 only, five give rules
                    // under slots 1 to 4.
                    for (int slot = 1; slot < static_cast<int>(r.after.size()) && slot < 5; ++slot)
                        ruled.push_back(slot);
                    EXPECT_EQ(slots_with_rule(), ruled) << "no rule under the last event shown";
                })
                .key(esc);
        play(run_list);
        EXPECT_EQ(stored(), r.after);
        EXPECT_EQ(pop_num, 0);
        EXPECT_FALSE(keys.keys_left());
        // The flag has to follow the file: it is 1 once the last event is gone, the same state
        // that the start-up finds for an empty file.
        EXPECT_EQ(new_event_file, r.after.empty() ? 1 : 0);
    }
}

// One visit covers both states of the screen. The keys for editing, deleting and moving have to
// pass without effect, or the F4 that follows would go to the wrong window. Once the first event
// is saved, the notice goes, and the legend and the help screen change to those of a list with
// events.
TEST_F(event_list_test, without_events_only_esc_and_f4_do_anything)
{
    given({});
    ASSERT_EQ(new_event_file, 1);
    keys.then([&] {
        EXPECT_EQ(list_window.text(20, 10, 20), "There are no events!");
        EXPECT_EQ(list_window.attr(20, 10), 0x7F);
        EXPECT_EQ(screen_text(1, 25, 23), " Esc Menu  F4 Add Event");
        EXPECT_EQ(help_scr, 3);
    });
    keys.ext(scan::f8).ext(scan::f12).ext(scan::end).key('x');  // nothing to edit or delete
    // Tab puts today's date, 12/22/26, into the form and moves on to the company. The Esc at the
    // end closes the form offered for a next event, not the list.
    keys.ext(scan::f4).key('\t').text("Acme Tools").key(enter).text("first").key(enter).key(esc);
    keys.then([&] {
            EXPECT_EQ(list_window.text(20, 10, 28), std::string(28, ' ')) << "the notice is gone";
            EXPECT_EQ(counter(), "1/1");
            EXPECT_EQ(shown_slots().lines[0], "12/22/26 First");
            EXPECT_EQ(help_scr, 2);
            const std::string legend = " Esc Menu  F4 Add  F8 Edit  F12 Delete  ALT-View Contact";
            EXPECT_EQ(screen_text(1, 25, static_cast<int>(legend.size())), legend);
        })
        .key(esc);
    play(run_list);
    EXPECT_EQ(stored(), std::vector<std::string>{"12/22/26 First"});
    EXPECT_EQ(pop_num, 0);
}

// A single Esc is enough, with no question in between, and the event file stays empty.
TEST_F(event_list_test, esc_on_the_screen_without_events_leaves_at_once)
{
    given({});
    keys.key(esc);
    play(run_list);
    EXPECT_EQ(pop_num, 0);
    EXPECT_FALSE(keys.keys_left());
    EXPECT_EQ(file_bytes(), "");
}
}  // namespace

// A damaged record without its NULs: each field is shown up to its width and no further, and the
// frame of the window stays (it used to be read past the record and wrap over the window).
TEST_F(event_list_test, a_record_without_its_nuls_stays_inside_its_fields)
{
    // `make_event` ends each field with a NUL, so this record is filled by hand, including the
    // last byte of each field.
    e damaged;
    std::memset(damaged.date, 'D', sizeof damaged.date);
    std::memset(damaged.company, 'C', sizeof damaged.company);
    std::memset(damaged.comment, 'M', sizeof damaged.comment);
    given_family({}, {damaged});
    keys.then([&] {
        // The expected widths are the fields less their last byte: 12 of 13 for the date and 58 of
        // 59 for the message. The company is cut further, to the 43 that the row has room for.
        EXPECT_EQ(list_window.text(1, 4, 60),
                  " " + std::string(12, 'D') + "   " + std::string(43, 'C') + " ");
        EXPECT_EQ(list_window.text(1, 5, 60), " " + std::string(58, 'M') + " ");
        // The text area has columns 1 to 60, and the frame stands one blank column away on either
        // side, at -1 and 62. Text running past its field would overwrite it.
        EXPECT_EQ(static_cast<unsigned char>(list_window.text(-1, 4, 1)[0]), 0xBA) << "frame";
        EXPECT_EQ(static_cast<unsigned char>(list_window.text(62, 5, 1)[0]), 0xBA) << "frame";
    });
    press({esc});
    play(run_list);
    // `event` is the record as the screen last read it. The closing NULs are put back there, in
    // memory, so later code can treat the fields as strings.
    EXPECT_EQ(event.date[12], '\0');
    EXPECT_EQ(event.company[49], '\0');
    EXPECT_EQ(event.comment[58], '\0');
}

// "1000/1000  " overwritten by "1/1000  " left a 0 of the longer counter behind.
TEST_F(event_list_test, a_shorter_counter_leaves_no_old_digit)
{
    // A thousand events are the least that make both numbers of the counter four digits long. End
    // and then Home take it from nine characters to six. Both checks read 21 cells, so any digit
    // left behind the shorter text would show.
    given_family({contact("Acme Tools")},
                 std::vector<e>(1000, event_of("Acme Tools", "01/01/26", "Same day")));
    event_current = 1;
    keys.ext(scan::end)
        .then([] { EXPECT_EQ(list_window.text(2, 18, 21), "1000/1000" + std::string(12, ' ')); })
        .ext(scan::home)
        .then([] { EXPECT_EQ(list_window.text(2, 18, 21), "1/1000" + std::string(15, ' ')); })
        .key(esc);
    play(run_list);
}

// Alt-F in the event list: the date, company and message of each event after the current one,
// wrapping once; the list then shows the event found as a move would, its legend back.
TEST_F(event_list_test, alt_f_makes_the_next_event_holding_the_text_current)
{
    // \x81 is the u with an umlaut in the code page of the screen, and the first row finds it by
    // typing a plain U. The word "invoice" stands in events 2 and 4, once in small letters and
    // once with a capital, so it serves for the search forward, for the wrap and for ignoring
    // case.
    const std::vector<e> evs = {
        event_of("Acme Tools", "01/05/26", "Call about the order"),
        event_of("M\x81ller GmbH", "01/09/26", "Send invoice 4711"),
        event_of("Acme Tools", "02/14/26", "Ask for the catalogue"),
        event_of("Zeta Inc", "03/01/26", "Invoice paid"),
        event_of("Acme Tools", "03/20/26", "Visit"),
        event_of("Acme Tools", "04/02/26", "Visit again"),
    };
    struct row {
        const char* what;
        uint32_t from;
        std::string keys;  // after Alt-F
        uint32_t to;
        bool not_found;
    };
    // The search starts behind the current event: from 2, "invoice" passes over event 2 itself and
    // finds 4; from 4 it goes through 5, 6 and 1 and finds 2. "fri" matches the weekday stored
    // with 01/09/26. When nothing is found, or on Esc, the current event stays; a search for
    // "visit" from 1 would have gone to 5.
    const row rows[] = {
        {"the company, without its accent", 1, "MULLER\r", 2, false},
        {"the message, from the one after the current", 2, "invoice\r", 4, false},
        {"past the last it wraps", 4, "invoice\r", 2, false},
        {"the date", 1, "02/14\r", 3, false},
        {"the weekday of the date", 1, "fri\r", 2, false},
        {"a text no event holds", 3, "4712\r", 3, true},
        {"Esc searches nothing", 1, "visit\x1b", 1, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        fresh_keys();
        // The search text is global, so it is blanked for each row; otherwise a row could begin
        // with the text of the one before.
        std::memset(find_text, ' ', 40);
        given_family({contact("Acme Tools")}, evs);
        event_current = r.from;
        // The \r and \x1b at the end of the row's text are the same codes as `enter` and `esc`, so
        // `typed` can carry them along with the letters.
        press(strokes{0, scan::alt_f} + typed(r.keys));
        if (r.not_found) {
            keys.then([] { EXPECT_EQ(notice_window.text(2, 1, 10), "Not found!"); });
            // The notice waits for a key. Any will do, and without one the Esc scripted below
            // would be used up here.
            press({'x'});
        }
        keys.then([&] {
                EXPECT_EQ(event_current, r.to);
                EXPECT_EQ(counter(), std::to_string(r.to) + "/6");
                const slots_shown shown = shown_slots();  // the find window is gone
                ASSERT_GT(shown.white, 0);
                // Event numbers start at 1 and the vector at 0. Comparing the whole line shows
                // that the slot was drawn from the event found, and not just that the counter
                // changed.
                EXPECT_EQ(shown.lines[shown.white - 1], line_of(evs[r.to - 1]));
                EXPECT_EQ(text_at(1, 25, 9), " Esc Menu") << "the list's legend is back";
                EXPECT_EQ(help_scr, 2);
            })
            .key(esc);
        play(run_list);
        EXPECT_EQ(pop_num, 0);
    }
}

// The event printout between two dates and the due events, printed byte for byte.
#include "quillmar/print/event_reports.h"

#include <algorithm>

#include "platform/keys.h"
#include "tests/screen/print_fixture.h"

namespace {
// Runs the two event printouts and compares the complete output with text put together from
// block(), title() and the page pieces of the fixture. A test writes the event file, queues the
// dates where the report asks for them, and calls print(), after which printed() gives the result.
// The printout between two dates is driven through its window; the one of due events takes no
// keys. Both depend on the page position in printing::line, which carries on from one report to
// the next unless it is set back.
class event_reports_test : public print_screens {
protected:
    // The block of one event with the delivered margin: two lines and a blank one.
    static std::string block(const e& ev)
    {
        // Takes the fields at their full width, so the blanks that pad them are part of the
        // expected output. The three line feeds make up the three lines a block counts for on the
        // page.
        return "     " + std::string(ev.date, 12) + "    Company: " + std::string(ev.company, 49) +
               "\n\r     Comment: " + std::string(ev.comment, 58) + "\n\n\r";
    }
    static std::string title()
    {
        // The rule is as long as the title: 18 characters up to the date, 12 for the date with its
        // weekday and the full stop make 31.
        return "     Today's Events -- " + std::string(today) + ".\n\r     " + rule_of(31) +
               "\n\n\r";
    }
};

TEST_F(event_reports_test, the_printout_takes_the_start_date_in_and_leaves_the_end_date_out)
{
    const std::vector<e> events = {
        event_of("Acme Tools", "01/10/95", "a"), event_of("Baker Supply", "01/15/95", "b"),
        event_of("Acme Tools", "01/20/95", "c"), event_of("Cole & Sons", "02/01/95", "d")};
    struct row {
        strokes dates;
        std::vector<int> printed;  // indexes of `events`
    };
    const row rows[] = {
        {typed("011595") + typed("012095"), {1}},
        {typed("011595") + typed("020295"), {1, 2, 3}},  // the file's last event is in range
        {typed("020295") + typed("030195"), {}},         // after the last event
        {typed("012095") + typed("011595"), {}},         // an end before the start
        {strokes{enter} + typed("012095"), {0, 1}},      // a blank start lets every event in
        {typed("011595") + strokes{enter}, {}},          // a blank end none
    };
    for (const row& r : rows) {
        fresh_keys();
        std::filesystem::remove(drive.path("prn.txt"));
        printing::line = 1;
        given_family({}, events);
        press(r.dates);
        print(print_events);
        std::string blocks;
        for (int k : r.printed)
            blocks += block(events[static_cast<std::size_t>(k)]);
        // The head and the final form feed are expected even when no event is in range; only the
        // blocks between them vary.
        EXPECT_EQ(printed(), job(top_of_page() + blocks + "\f"))
            << ::testing::PrintToString(r.dates);
        EXPECT_EQ(help_scr, 24);
    }
}

TEST_F(event_reports_test, esc_in_either_date_prints_nothing)
{
    given_family({}, {event_of("Acme Tools", "01/10/95", "a")});
    // The second script fills the start date first, so its Esc is met in the end date.
    for (const strokes& script : {strokes{esc}, typed("011595") + strokes{esc}}) {
        fresh_keys();
        press(script);
        print(print_events);
        EXPECT_EQ(pop_num, 0) << "the window is closed";
    }
    EXPECT_TRUE(nothing_printed());
}

TEST_F(event_reports_test, due_events_are_those_of_today_and_before_under_their_title)
{
    // Without the eject the output ends at the last block, and the line count can be checked where
    // the report left it.
    eject_page_when_done = 0;
    const e overdue = event_of("Acme Tools", "12/20/26", "overdue");
    const e due = event_of("Baker Supply", "12/22/26", "today");
    given_family({}, {overdue, due, event_of("Acme Tools", "12/23/26", "tomorrow")});
    print(print_todays_events);
    EXPECT_EQ(printed(), job(top_of_page() + title() + block(overdue) + block(due)));
    EXPECT_EQ(printing::line, 1 + 3 + 3 + 3);
}

TEST_F(event_reports_test, a_block_that_would_pass_the_body_starts_a_new_page)
{
    std::vector<e> events;
    // The day runs from 1 to 9, so the "12/0" before it always gives a valid date, and each one is
    // before today and therefore due.
    for (int k = 1; k <= 20; ++k)
        events.push_back(event_of("Acme Tools", "12/0" + std::to_string(1 + k % 9) + "/26",
                                  "call " + std::to_string(k)));
    // Puts the file in date order and keeps events of one day in the order they were made: calls 9
    // and 18, both on 12/01/26, come first. Comparing the dates as text works here because they
    // share month and year.
    std::stable_sort(events.begin(), events.end(), [](const e& a, const e& b) {
        return std::string(a.date) < std::string(b.date);
    });
    given_family({}, events);
    print(print_todays_events);
    // The title takes lines 1-3 and block k lines 3k+1 to 3k+3: the 18th would start on line 55.
    std::string expected = top_of_page() + title();
    for (int k = 0; k < 20; ++k)
        expected += (k == 17 ? page_break() : "") + block(events[static_cast<std::size_t>(k)]);
    EXPECT_EQ(printed(), job(expected + "\f"));
}

TEST_F(event_reports_test, an_event_file_without_records_gives_the_head_and_the_eject)
{
    given_family({}, {});
    print(print_todays_events);
    EXPECT_EQ(printed(), job(top_of_page() + title() + "\f"));
}
TEST_F(event_reports_test, the_date_window_shows_the_start_date_at_rest_and_f1_the_date_help)
{
    given_family({}, {event_of("Acme Tools", "01/10/95", "a")});
    // Positions count from the first cell of the text area, so (11, 2) is screen column 38, row
    // 12.
    const window_at dates{28, 11};
    keys.then([&] {
        EXPECT_EQ(dates.text(1, 2, 10), "Start at: ");
        EXPECT_EQ(dates.text(1, 3, 10), "  End at: ");
        EXPECT_EQ(dates.attr(1, 2), 0x7F);
        EXPECT_EQ(dates.attr(11, 2), 0x0A) << "the entry area";
    });
    press(typed("011595"));
    keys.then([&] {
        EXPECT_EQ(dates.text(11, 2, 12), "01/15/95 Sun") << "with its weekday";
        EXPECT_EQ(dates.attr(11, 2), 0x78);
    });
    // Pressed when the start date is complete, so the help is asked for from the end date.
    press({0, scan::f1});
    keys.then([] { EXPECT_EQ(screen_text(21, 9, 13), "DATE mm/dd/yy"); });
    press({esc, esc});  // out of the help page, then out of the end date
    print(print_events);
    EXPECT_TRUE(nothing_printed());
    EXPECT_EQ(help_scr, 24);
}
}  // namespace

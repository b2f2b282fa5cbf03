// Today's events on scripted keys with today fixed at 12/22/26: which events are due, the
// screens without events or without due events, deleting, adding, the call screen from here and
// from the browser, and the highlight given back on leaving.
#include "quillmar/screens/todays_events.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/keys.h"
#include "pop/pop.h"
#include "quillmar/screens/browser.h"
#include "quillmar/state.h"
#include "tests/screen/event_screen_fixture.h"

namespace {
// This is the stamp a completed call leaves in the contact's last date. It is 12 characters long,
// the width the tests read back from the date fields.
const std::string today_text = "12/22/26 Tue";

// Pads the expected lines with empty ones to the five slots of the list, so that a stray event in
// a lower slot fails the comparison. The second argument is the slot expected to be highlighted,
// counted from 1.
slots_shown slots(std::vector<std::string> lines, int white)
{
    lines.resize(5);
    return {lines, white};
}

// The tests put contacts and events in place, queue keys with checks between them, and then let
// play run the screen on that script. The checks are lambdas that run during play, not where they
// are written, and they capture by reference, so what they use must live until play returns.
class todays_events_test : public event_screens {
protected:
    static void run_today() { days_events(); }

    // Able Co, Baker Inc (notes and a next date) and Cole Ltd, with four events: the first
    // three due, dated 12/20, 12/21 and 12/22/26, and one on 12/30/26.
    void given_three_due(const std::string& baker_next = "12/21/26")
    {
        baker = contact("Baker Inc", baker_next);
        // The notes have to be set before the next line copies baker into contacts, because a
        // later change to baker would not reach that copy.
        put_text(baker.notes, "Likes email");
        contacts = {contact("Able Co"), baker, contact("Cole Ltd")};
        given_family(contacts, {one, two, three, later});
    }

    // This keeps Baker Inc as it was before the screen ran. Tests copy it, change the fields a
    // call should change, and compare the result with the stored bytes, so a change to another
    // field shows up too.
    profile baker;
    std::vector<profile> contacts;
    // These four are in date order, the order the file is expected to keep. One to three are due
    // and later is not, so a screen that counted the whole file would show 4 where 3 is expected.
    const e one = event_of("Able Co", "12/20/26", "one");
    const e two = event_of("Baker Inc", "12/21/26", "two");
    const e three = event_of("Cole Ltd", "12/22/26", "three");
    const e later = event_of("Able Co", "12/30/26", "later");
};

TEST_F(todays_events_test, the_due_events_are_those_of_today_and_earlier)
{
    struct row {
        const char* what;
        std::vector<std::string> events;
        slots_shown shown;
        const char* counter;
    };
    // Compared as text, 12/31/99 would come after 12/22/26, so its row needs real dates, with 99
    // read as the last century. In the last row seven events are due but five fit, so the counter
    // says 1/7 while the slots end at E.
    const row rows[] = {
        {"yesterday, today, tomorrow",
         {"12/21/26 Y", "12/22/26 T", "12/23/26 M"},
         slots({"12/21/26 Y", "12/22/26 T"}, 1),
         "1/2"},
        {"a date of the last century is long past",
         {"12/31/99 Old", "12/23/26 M"},
         slots({"12/31/99 Old"}, 1),
         "1/1"},
        {"all of them",
         {"01/01/26 A", "06/01/26 B", "12/22/26 C"},
         slots({"01/01/26 A", "06/01/26 B", "12/22/26 C"}, 1),
         "1/3"},
        {"seven due of eight: five shown",
         {"12/01/26 A", "12/02/26 B", "12/03/26 C", "12/04/26 D", "12/05/26 E", "12/06/26 F",
          "12/22/26 G", "12/23/26 H"},
         slots({"12/01/26 A", "12/02/26 B", "12/03/26 C", "12/04/26 D", "12/05/26 E"}, 1),
         "1/7"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        fresh_keys();
        given(r.events);
        // The list must open on its first due event whatever highlight was set before, hence a
        // starting value other than the expected 1.
        event_current = 2;
        keys.then([&] {
                EXPECT_EQ(list_window.text(1, 1, 17), " TODAY'S EVENTS -");
                EXPECT_EQ(shown_slots(), r.shown);
                EXPECT_EQ(counter(), r.counter);
                EXPECT_EQ(help_scr, 9);
                const std::string legend = " Esc Menu  F4 Add  F12 Delete  ALT-View  ALT-Call";
                EXPECT_EQ(screen_text(1, 25, static_cast<int>(legend.size())), legend);
            })
            .key(esc);
        play(run_today);
        // Every window opened by the screen must be closed again once it returns.
        EXPECT_EQ(pop_num, 0);
    }
}

TEST_F(todays_events_test, list_keys_stay_within_the_due_events)
{
    struct row {
        const char* what;
        strokes keys;
        const char* counter;
    };
    // An extended key arrives as two strokes, a 0 and then its scan code. The file holds a fourth
    // event that is not due, so End or PgDn running to the end of the file would pass 3/3. Down,
    // Down, Left goes 1, 2, 3 and back to 2.
    const row rows[] = {
        {"End goes to the last due event", {0, scan::end}, "3/3"},
        {"PgDn stops at the last due event", {0, scan::page_down}, "3/3"},
        {"Down past the last due event", {0, scan::end, 0, scan::down}, "3/3"},
        {"Up from the first", {0, scan::up}, "1/3"},
        {"End, then PgUp", {0, scan::end, 0, scan::page_up}, "1/3"},
        {"Right, then Home", {0, scan::right, 0, scan::home}, "1/3"},
        {"Down, Down, Left", {0, scan::down, 0, scan::down, 0, scan::left}, "2/3"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        fresh_keys();
        given_three_due();
        press(r.keys);
        keys.then([&] { EXPECT_EQ(counter(), r.counter); }).key(esc);
        play(run_today);
    }
}

TEST_F(todays_events_test, with_only_future_events_there_is_nothing_to_do)
{
    given({"12/23/26 M", "01/05/27 N"});
    // Both events lie after today, so there is no due event to highlight. The value set here must
    // come back unchanged after the key that closes the notice.
    event_current = 2;
    keys.then([&] {
            EXPECT_EQ(list_window.text(20, 10, 20), "Nothing to do today!");
            EXPECT_EQ(list_window.attr(20, 10), 0x7F);
            EXPECT_EQ(screen_text(26, 25, 30), "Press a key to return to menu.");
            EXPECT_EQ(help_scr, 22);
        })
        .key('x');
    play(run_today);
    EXPECT_EQ(pop_num, 0);
    EXPECT_EQ(event_current, 2u);
}

TEST_F(todays_events_test, without_events_f4_adds_one_and_the_list_opens)
{
    given({});
    keys.then([&] {
        EXPECT_EQ(list_window.text(20, 10, 20), "There are no events!");
        EXPECT_EQ(help_scr, 21);
    });
    // These two strokes must leave the notice standing. If either closed it or opened something,
    // the F4 that follows would go to the wrong place.
    keys.ext(scan::f12).key('x');  // not keys of this screen
    // Tab stands in for typing a date, and the event ends up on today's date, 12/22/26. The
    // message is stored with a capital, "Due". The Esc at the end finishes adding and leads to the
    // list, which needs an Esc of its own below.
    keys.ext(scan::f4).key(tab).text("Acme Tools").key(enter).text("due").key(enter).key(esc);
    keys.then([&] {
            EXPECT_EQ(list_window.text(20, 10, 28), std::string(28, ' ')) << "the notice is gone";
            EXPECT_EQ(shown_slots(), slots({"12/22/26 Due"}, 1));
            EXPECT_EQ(counter(), "1/1");
        })
        .key(esc);
    play(run_today);
    EXPECT_EQ(stored(), std::vector<std::string>{"12/22/26 Due"});
}

TEST_F(todays_events_test, esc_without_events_leaves_at_once)
{
    given({});
    keys.key(esc);
    play(run_today);
    EXPECT_EQ(pop_num, 0);
}

TEST_F(todays_events_test, f12_deletes_a_due_event_and_the_last_one_closes_the_screen)
{
    struct row {
        const char* what;
        int confirm_setting;
        std::vector<std::string> before;
        strokes keys;
        std::vector<std::string> after;
        const char* counter;  // nullptr: the screen has closed by itself
    };
    const std::vector<std::string> one_due = {"12/21/26 Y", "12/23/26 M"};
    const std::vector<std::string> three_due = {"12/20/26 A", "12/21/26 B", "12/22/26 C",
                                                "12/23/26 M"};
    // Deleting the second of three leaves the highlight on 2, where the next event moves up.
    // Deleting the third has no such successor, so the highlight drops to 2 as well. With one due
    // event gone, a future event still on file does not keep the screen open.
    const row rows[] = {
        {"the only due event, Y", 1, one_due, {0, scan::f12, 'y'}, {"12/23/26 M"}, nullptr},
        {"declined with N", 1, one_due, {0, scan::f12, 'n'}, one_due, "1/1"},
        {"without confirmation",
         0,
         three_due,
         {0, scan::down, 0, scan::f12},
         {"12/20/26 A", "12/22/26 C", "12/23/26 M"},
         "2/2"},
        {"the last due event of three",
         0,
         three_due,
         {0, scan::end, 0, scan::f12},
         {"12/20/26 A", "12/21/26 B", "12/23/26 M"},
         "2/2"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        fresh_keys();
        given(r.before);
        confirm = r.confirm_setting;
        press(r.keys);
        // A row without a counter gets no Esc in its script, because the screen has to return by
        // itself after the deletion.
        if (r.counter)
            keys.then([&] { EXPECT_EQ(counter(), r.counter); }).key(esc);
        play(run_today);
        EXPECT_EQ(stored(), r.after);
        EXPECT_EQ(pop_num, 0);
    }
}

// The due events are counted again after F4: an event dated before the others joins the list
// and pushes none of them out; the highlight keeps its number.
TEST_F(todays_events_test, an_event_added_with_f4_joins_the_due_events_and_hides_none)
{
    given_three_due();
    press({0, scan::down, 0, scan::f4});
    // The sixth digit completes the date and the cursor moves on to the company, so no Enter
    // stands between them. The last Esc ends the adding and not the list, whose counter is checked
    // next.
    press(typed("120126Able Co") + strokes{enter} + typed("new") + strokes{enter, esc});
    keys.then([&] {
            EXPECT_EQ(counter(), "2/4");
            // The new event takes slot 1 and the others move down one, so highlight 2 is now on
            // "one" where it was on "two" before F4.
            EXPECT_EQ(shown_slots(),
                      slots({"12/01/26 New", "12/20/26 one", "12/21/26 two", "12/22/26 three"}, 2));
        })
        .ext(scan::end)
        .then([&] { EXPECT_EQ(counter(), "4/4") << "the last due event is still reachable"; })
        .key(esc);
    play(run_today);
    EXPECT_EQ(stored(), (std::vector<std::string>{"12/01/26 New", "12/20/26 one", "12/21/26 two",
                                                  "12/22/26 three", "12/30/26 later"}));
}

TEST_F(todays_events_test, a_completed_call_saves_the_contact_adds_an_event_removes_the_called_one)
{
    given_three_due();
    confirm = 1;  // the call's own deletion asks nothing all the same
    // Down moves to the second due event, so the call goes to Baker Inc, the contact with notes
    // and a next date to show.
    press({0, scan::down, 0, scan::alt_c});
    keys.then([&] {
        EXPECT_EQ(list_window.text(1, 1, 15), " CALL CONTACT -");
        EXPECT_EQ(list_window.text(1, 2, 60), std::string(60, '\xC4')) << "the rule";
        EXPECT_EQ(list_window.attr(1, 2), 0x7E);
        EXPECT_EQ(list_window.attr(60, 2), 0x7E);
        EXPECT_EQ(list_window.text(1, 4, 10), " Company: ");
        // The fields are read by length and not up to a terminator, so the comparison covers the
        // full 49 columns, padding included.
        EXPECT_EQ(list_window.text(11, 4, 49), std::string(baker.company, 49));
        EXPECT_EQ(list_window.text(11, 5, 14), std::string(baker.phone, 14));
        EXPECT_EQ(list_window.text(50, 5, 2), std::string(baker.state, 2));
        EXPECT_EQ(list_window.text(11, 7, 49), std::string(baker.contact, 49));
        EXPECT_EQ(list_window.text(2, 10, 8), "   Last:");
        EXPECT_EQ(list_window.text(11, 10, 12), std::string(12, ' '));
        EXPECT_EQ(list_window.text(2, 12, 8), "  Notes:");
        EXPECT_EQ(list_window.text(11, 12, 11), "Likes email");
        EXPECT_EQ(list_window.attr(11, 12), 0x0A) << "the notes are being edited";
        // The notes start at column 11 and are 49 wide, so column 59 of row 14 is the last cell of
        // their third row. Its colour shows that the whole field is marked as being edited, not
        // just the part holding text.
        EXPECT_EQ(list_window.attr(59, 14), 0x0A) << "three rows of 49";
        EXPECT_EQ(list_window.text(2, 16, 8), "   Next:");
        EXPECT_EQ(list_window.text(11, 16, 12), "12/21/26 Mon");
        EXPECT_EQ(list_window.attr(11, 16), 0x78);
        EXPECT_EQ(screen_text(30, 25, 21), "Press a key when done");
        EXPECT_EQ(help_scr, 4);
    });
    // The typed text goes in front of the existing notes, giving "Rang. Likes email". Enter then
    // hands the editing colour over to the next date.
    press(typed("Rang. ") + strokes{enter});
    keys.then([&] {
        EXPECT_EQ(list_window.attr(11, 12), 0x78) << "the notes at rest";
        EXPECT_EQ(list_window.attr(11, 16), 0x0A) << "the next date is being edited";
    });
    // Six digits complete the date without Enter and open the event form. Date and company are
    // already filled in there, so the message is all that is left to type.
    press(typed("010527"));
    keys.then([&] {
        EXPECT_EQ(form_window.text(1, 4, 22), "    Date: 01/05/27 Tue");
        EXPECT_EQ(form_window.text(1, 5, 19), " Company: Baker Inc");
    });
    press(typed("follow up") + strokes{enter});
    // Three events were due. The called one is gone and the new one, dated 01/05/27, is not due
    // yet, which leaves two. The highlight stays on 2, now on "three".
    keys.then([&] {
            EXPECT_EQ(pop_num, 1) << "no confirmation window, back in the list";
            EXPECT_EQ(counter(), "2/2");
            EXPECT_EQ(shown_slots(), slots({"12/20/26 one", "12/22/26 three"}, 2));
            const std::string legend = " Esc Menu  F4 Add  F12 Delete  ALT-View  ALT-Call";
            EXPECT_EQ(screen_text(1, 25, static_cast<int>(legend.size())), legend);
        })
        .key(esc);
    play(run_today);

    const e follow_up = event_of("Baker Inc", "01/05/27", "Follow up");
    // The new event has the latest date and so comes last in the file, after the 12/30/26 event.
    // Comparing bytes also checks the fields the list does not show.
    EXPECT_EQ(file_bytes(), bytes_of({one, three, later, follow_up}));
    profile called = baker;
    put_text(called.notes, "Rang. Likes email");
    put_text(called.next, "01/05/27 Tue");
    put_text(called.last, today_text);
    EXPECT_EQ(contact_bytes(), contact_bytes_of({contacts[0], called, contacts[2]}));
    // The call deletes without asking, but the user's setting must still be on afterwards.
    EXPECT_EQ(confirm, 1);
}

TEST_F(todays_events_test, the_call_removes_the_called_event_wherever_the_new_one_lands)
{
    struct row {
        const char* what;
        std::string baker_next;  // before the call
        strokes next_keys;
        bool offered;
        strokes message_keys;
        std::string next_after;
        std::vector<std::string> after;
        const char* counter_after;  // a new due event joins the list
    };
    // In the first row the new event lands ahead of the called one and pushes it from place 2 to
    // 3, so deleting by the old number would remove "one" instead. In the next two rows the new
    // event has the same company and date as the called one, so those two fields cannot tell them
    // apart. Where no event is added, the called one still goes and the contact is still saved.
    const row rows[] = {
        {"a next date before the called event",
         "12/21/26",
         typed("121526"),
         true,
         typed("early") + strokes{enter},
         "12/15/26 Tue",
         {"12/15/26 Early", "12/20/26 one", "12/22/26 three", "12/30/26 later"},
         "3/3"},
        {"the called event's own date",
         "12/21/26",
         typed("122126"),
         true,
         typed("same") + strokes{enter},
         "12/21/26 Mon",
         {"12/20/26 one", "12/21/26 Same", "12/22/26 three", "12/30/26 later"},
         "2/3"},
        {"Enter keeps the next date, whose event is offered",
         "12/21/26",
         {enter},
         true,
         typed("kept") + strokes{enter},
         "12/21/26 Mon",
         {"12/20/26 one", "12/21/26 Kept", "12/22/26 three", "12/30/26 later"},
         "2/3"},
        {"Esc in the event's message skips that event only",
         "12/21/26",
         typed("010527"),
         true,
         typed("fo") + strokes{esc},
         "01/05/27 Tue",
         {"12/20/26 one", "12/22/26 three", "12/30/26 later"},
         "2/2"},
        {"a blank next date offers no event",
         "",
         {enter},
         false,
         {},
         "",
         {"12/20/26 one", "12/22/26 three", "12/30/26 later"},
         "2/2"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        fresh_keys();
        given_three_due(r.baker_next);
        confirm = 0;
        // The Enter after ALT-C accepts the notes as they are, so the expected contact differs
        // from baker in its next and last dates alone.
        press({0, scan::down, 0, scan::alt_c, enter});
        press(r.next_keys);
        // The window count tells whether the form was offered: 3 while it is open, 1 when the call
        // has already returned to the list.
        keys.then([&] { EXPECT_EQ(pop_num, r.offered ? 3 : 1) << "the event form"; });
        press(r.message_keys);
        keys.then([&] { EXPECT_EQ(counter(), r.counter_after); }).key(esc);
        play(run_today);
        EXPECT_EQ(stored(), r.after);
        // baker was rebuilt for this row with the row's own next date, so the copy must be taken
        // here, after given_three_due.
        profile called = baker;
        put_text(called.next, r.next_after);
        put_text(called.last, today_text);
        EXPECT_EQ(contact_bytes(), contact_bytes_of({contacts[0], called, contacts[2]}));
    }
}

TEST_F(todays_events_test, esc_in_the_call_screen_writes_nothing_and_keeps_the_highlight)
{
    struct row {
        const char* what;
        strokes keys;  // in the call screen
    };
    // In the second row Enter has already accepted the notes when Esc comes in the half-typed
    // date. The notes must be dropped as well, so nothing may be written before the whole call is
    // complete.
    const row rows[] = {
        {"Esc in the notes", typed("xy") + strokes{esc}},
        {"Esc in the next date", typed("xy") + strokes{enter, '0', '1', esc}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        fresh_keys();
        given_three_due();
        // The bytes are taken after the setup and before the screen runs, so they are what an
        // abandoned call has to leave behind.
        const std::string contacts_before = contact_bytes(), events_before = file_bytes();
        press(strokes{0, scan::down, 0, scan::alt_c} + r.keys);
        keys.then([&] {
                EXPECT_EQ(pop_num, 1);
                EXPECT_EQ(counter(), "2/3");
                EXPECT_EQ(shown_slots().white, 2);
            })
            .key(esc);
        play(run_today);
        EXPECT_EQ(contact_bytes(), contacts_before);
        EXPECT_EQ(file_bytes(), events_before);
    }
}

TEST_F(todays_events_test, a_due_event_of_an_unknown_company_cannot_be_called)
{
    // The names differ in case alone, so the lookup has to be exact. The lower-case event has the
    // earlier date and is therefore first in the list, where ALT-C finds it without moving.
    given_family({contact("Acme Tools")}, {event_of("acme tools", "12/21/26", "lower case"),
                                           event_of("Acme Tools", "12/22/26", "ok")});
    const std::string contacts_before = contact_bytes(), events_before = file_bytes();
    keys.ext(scan::alt_c)
        .then([&] {
            EXPECT_EQ(notice_window.text(2, 1, 24), "Company not in database!");
            EXPECT_EQ(notice_window.attr(2, 1), 0x4F);
            EXPECT_EQ(screen_text(29, 25, 23), "Press a key to continue");
        })
        .key('x');
    // After the notice the list must be usable again: its window alone is open, the highlight has
    // not moved, and the status line shows the list's keys instead of the notice's prompt.
    keys.then([&] {
            EXPECT_EQ(pop_num, 1);
            EXPECT_EQ(counter(), "1/2");
            const std::string legend = " Esc Menu  F4 Add  F12 Delete  ALT-View  ALT-Call";
            EXPECT_EQ(screen_text(1, 25, static_cast<int>(legend.size())), legend);
        })
        .key(esc);
    play(run_today);
    EXPECT_EQ(contact_bytes(), contacts_before);
    EXPECT_EQ(file_bytes(), events_before);
}

TEST_F(todays_events_test, alt_v_shows_the_contact_of_the_current_due_event)
{
    given_three_due();
    press({0, scan::down, 0, scan::alt_v});
    keys.then([&] {
            EXPECT_EQ(list_window.text(1, 1, 15), " VIEW CONTACT -");
            EXPECT_EQ(list_window.text(11, 4, 49), std::string(baker.company, 49));
        })
        .key('x');
    keys.then([&] { EXPECT_EQ(counter(), "2/3"); }).key(esc);
    play(run_today);
    // Viewing also makes the contact the current one: Baker Inc is second of the three, counted
    // from 1.
    EXPECT_EQ(current, 2u);
}

TEST_F(todays_events_test, leaving_gives_the_event_list_its_highlight_back)
{
    struct row {
        const char* what;
        uint32_t on_entry;
        strokes keys;
        uint32_t after;
    };
    // The list moves a highlight of its own and puts the caller's back on leaving. If events have
    // gone meanwhile, the value is held to the number left: 4 on entry with one of four removed
    // gives 3. The called contact, Able Co, has no next date, so its two Enters finish the call
    // without adding an event.
    const row rows[] = {
        {"moved about", 4, {0, scan::down, 0, scan::down, esc}, 4},
        {"one deleted: not past the last event", 4, {0, scan::f12, esc}, 3},
        {"a call completed: not past the last event", 4, {0, scan::alt_c, enter, enter, esc}, 3},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        fresh_keys();
        given_three_due("");
        confirm = 0;
        event_current = r.on_entry;
        press(r.keys);
        play(run_today);
        EXPECT_EQ(event_current, r.after);
        EXPECT_EQ(pop_num, 0);
    }
}

TEST_F(todays_events_test, alt_c_in_the_browser_calls_the_contact_shown_and_keeps_its_events)
{
    given_three_due();
    // The browser opens on this contact, so ALT-C calls Baker Inc without any event having been
    // chosen.
    current = 2;
    press({0, scan::alt_c});
    keys.then([&] {
        EXPECT_EQ(list_window.text(1, 1, 15), " CALL CONTACT -");
        EXPECT_EQ(list_window.text(11, 4, 49), std::string(baker.company, 49));
    });
    // The date is complete at its sixth digit, so the text typed straight after it goes into the
    // event's message.
    press(typed("Rang. ") + strokes{enter} + typed("010527follow up") + strokes{enter});
    keys.then([&] {
            EXPECT_EQ(pop_num, 1) << "back in the browser";
            // The browser has to show the contact as the call saved it, not the values it had
            // drawn before.
            EXPECT_EQ(list_window.text(11, 13, 12), "01/05/27 Tue") << "the next date shown";
            EXPECT_EQ(list_window.text(41, 13, 12), today_text) << "the last date shown";
        })
        .key(esc);
    play([] { edit_rec(); });
    const e follow_up = event_of("Baker Inc", "01/05/27", "Follow up");
    // Baker Inc's event "two" is still there. A call from the browser adds the follow-up but
    // removes nothing, unlike a call made from the list.
    EXPECT_EQ(file_bytes(), bytes_of({one, two, three, later, follow_up}));
    profile called = baker;
    put_text(called.notes, "Rang. Likes email");
    put_text(called.next, "01/05/27 Tue");
    put_text(called.last, today_text);
    EXPECT_EQ(contact_bytes(), contact_bytes_of({contacts[0], called, contacts[2]}));
}

TEST_F(todays_events_test, esc_in_the_browser_call_writes_nothing)
{
    given_three_due();
    current = 3;
    const std::string contacts_before = contact_bytes(), events_before = file_bytes();
    // The x goes into the notes, the first Esc gives up the call, and the second leaves the
    // browser.
    press({0, scan::alt_c, 'x', esc, esc});
    play([] { edit_rec(); });
    EXPECT_EQ(contact_bytes(), contacts_before);
    EXPECT_EQ(file_bytes(), events_before);
}
}  // namespace

// The add form on scripted keys: its window and input bars, every field typed into its own place,
// the sorted place of what it stores, the company it refuses, Esc losing only the contact being
// typed, and the event offered for a follow-up date.
#include "quillmar/screens/contact_form.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/resource.h>

#include "platform/fault.h"
#include "pop/error_handler.h"
#include "quillmar/screens/browser.h"
#include "tests/screen/contact_fixture.h"
#include "tests/unit/ignored_faults.h"

namespace {
using names = std::vector<std::string>;

class contact_form_test : public contact_family {
protected:
    // Fields after the company, in the order of the form.
    static constexpr int fields_after_company = 13;

    // A contact with only its company, typed with Enter through the other fields.
    static std::string typed_company_only(const std::string& company)
    {
        return company + "{Enter}" + enters(fields_after_company);
    }

    // The cells of a field's bar (`rows` rows of `width` cells from window position (x, y)) are
    // all `attr`; `text` is what they hold.
    static void expect_bar(int x, int y, int width, int rows, int attr, const std::string& text)
    {
        for (int row = y; row < y + rows; ++row) {
            SCOPED_TRACE("row " + std::to_string(row));
            EXPECT_EQ(form_text(x, row, width), text);
            for (int col = x; col < x + width; ++col)
                EXPECT_EQ(form_attr(col, row), attr) << "column " << col;
        }
    }

    static std::string event_bytes(const std::string& date, const std::string& company,
                                   const std::string& comment)
    {
        e ev;
        put_text(ev.date, sizeof ev.date, date);
        put_text(ev.company, sizeof ev.company, company);
        put_text(ev.comment, sizeof ev.comment, comment);
        return {reinterpret_cast<const char*>(&ev), sizeof ev};
    }
};

TEST_F(contact_form_test, the_first_contact_of_a_family_creates_the_file_and_shows_as_1_of_1)
{
    given(names{});
    press("{F4}");
    keys.then([&] {
        EXPECT_EQ(form_attr(1, 1), 119);
        EXPECT_EQ(form_text(2, 1, 14), "ADD CONTACTS -");
        EXPECT_EQ(form_attr(2, 1), 0x70);
        EXPECT_EQ(form_text(1, 2, 60), std::string(60, '\xC4'));
        EXPECT_EQ(form_attr(1, 2), 0x7E);
        expect_contact_labels();  // on the rows the browser gives them
        EXPECT_EQ(text_at(1, 25, 35), " Esc Cancel Entry  Enter Next Field");
        EXPECT_EQ(attr_at(2, 25), 0x74);
        EXPECT_EQ(attr_at(6, 25), 0x71);
        EXPECT_EQ(attr_at(20, 25), 0x74) << "Enter in red";
        EXPECT_EQ(text_at(73, 25, 7), "F1 Help");
        EXPECT_EQ(help_scr, 14);
    });
    press(typed_company_only("Able"));
    keys.then([&] {
        EXPECT_EQ(form_text(2, 1, 14), "ADD CONTACTS -") << "an empty form for the next contact";
        expect_bar(11, 4, 49, 1, 0x0A, std::string(49, ' '));
        EXPECT_EQ(total, 1u);
    });
    press("{Esc}");
    keys.then([&] {
        EXPECT_EQ(form_text(2, 1, 20), "VIEW/EDIT CONTACTS -");
        expect_contact_labels();
        EXPECT_EQ(shown_company(), "Able");
        EXPECT_EQ(counter(), "1/1");
        EXPECT_EQ(text_at(2, 25, 8), "Esc Menu");
    });
    press("{Esc}");
    play(edit_rec);
    EXPECT_EQ(contact_bytes(), bytes_of(blank_contact("Able")));
    EXPECT_EQ(list_bytes(), list_line("Able"));
    EXPECT_EQ(total, 1u);
    EXPECT_EQ(current, 1u);
    EXPECT_EQ(new_data_file, 0);
}

TEST_F(contact_form_test, every_field_typed_lands_in_its_own_place_and_baker_goes_between)
{
    given(names{"Able", "Cole"}, 2);
    press(
        "Baker{Enter}"
        "2 Bay Road{Enter}"
        "Boston{Enter}"
        "MA{Enter}"
        "02110{Enter}"
        "6175550123"  // a whole phone number needs no Enter
        "Bea Baker{Enter}"
        "{Enter}"  // no direct number
        "6175550199"
        "030495"  // a whole date needs no Enter either
        "{Enter}"
        "{Enter}"  // no next date: no event is offered
        "123199"
        "Met at the fair.{Enter}");
    keys.then([&] {
        EXPECT_EQ(current, 2u);
        EXPECT_EQ(total, 3u);
        expect_bar(11, 4, 49, 1, 0x0A, std::string(49, ' '));
        expect_bar(11, 5, 49, 1, 0x70, std::string(49, ' '));
        expect_bar(11, 15, 49, 3, 0x70, std::string(49, ' '));
    });
    press("{Esc}");
    play(add_rec);
    EXPECT_EQ(pop_num, 0);

    profile baker = blank_contact("Baker");
    put_text(baker.street, sizeof baker.street, "2 Bay Road");
    put_text(baker.city, sizeof baker.city, "Boston");
    put_text(baker.state, sizeof baker.state, "MA");
    put_text(baker.zip, sizeof baker.zip, "02110");
    put_text(baker.phone, sizeof baker.phone, "(617) 555-0123");
    put_text(baker.contact, sizeof baker.contact, "Bea Baker");
    put_text(baker.fax, sizeof baker.fax, "(617) 555-0199");
    put_text(baker.initial, sizeof baker.initial, "03/04/95 Sat");
    put_text(baker.last, sizeof baker.last, "12/31/99 Fri");
    put_text(baker.notes, sizeof baker.notes, "Met at the fair.");
    EXPECT_EQ(contact_bytes(),
              bytes_of(contact("Able")) + bytes_of(baker) + bytes_of(contact("Cole")));
    EXPECT_EQ(list_bytes(), list_line("Able") + list_line("Baker") + list_line("Cole"));
    EXPECT_EQ(current, 2u);
    EXPECT_EQ(total, 3u);
}

TEST_F(contact_form_test, each_field_is_typed_on_a_black_bar_of_its_width_then_shown_at_rest)
{
    struct field {
        const char* name;
        int x, y, width, rows;
        const char* keys;  // what fills it
    };
    const field fields[] = {
        {"company", 11, 4, 49, 1, "Baker{Enter}"}, {"street", 11, 5, 49, 1, "2 Bay Road{Enter}"},
        {"city", 11, 6, 21, 1, "Boston{Enter}"},   {"state", 41, 6, 2, 1, "MA{Enter}"},
        {"zip", 50, 6, 10, 1, "02110{Enter}"},     {"phone", 11, 7, 14, 1, "6175550123"},
        {"contact", 11, 9, 49, 1, "Bea{Enter}"},   {"direct", 11, 10, 14, 1, "{Enter}"},
        {"fax", 41, 10, 14, 1, "6175550199"},      {"initial", 11, 12, 12, 1, "030495"},
        {"written", 41, 12, 12, 1, "{Enter}"},     {"next", 11, 13, 12, 1, "{Enter}"},
        {"last", 41, 13, 12, 1, "123199"},         {"notes", 11, 15, 49, 3, "Met.{Enter}"},
    };
    given(names{"Able"});
    const field* previous = nullptr;
    for (const field& f : fields) {
        keys.then([&f, previous, this] {
            SCOPED_TRACE(f.name);
            expect_bar(f.x, f.y, f.width, f.rows, 0x0A, std::string(f.width, ' '));
            EXPECT_NE(form_attr(f.x - 1, f.y), 0x0A) << "the bar starts at the field";
            if (f.x + f.width <= 60) {
                EXPECT_NE(form_attr(f.x + f.width, f.y), 0x0A) << "the bar ends with it";
            }
            EXPECT_TRUE(cursor_on(f.x, f.y)) << "the cursor on the first cell";
            if (previous != nullptr) {
                SCOPED_TRACE(std::string("at rest: ") + previous->name);
                EXPECT_EQ(form_attr(previous->x, previous->y), 0x78);
                EXPECT_EQ(form_attr(previous->x + previous->width - 1, previous->y), 0x78);
            }
        });
        press(f.keys);
        previous = &f;
    }
    keys.then([&] {
        EXPECT_EQ(total, 2u) << "the contact is stored";
        EXPECT_EQ(form_text(11, 5, 49), std::string(49, ' ')) << "in a fresh form";
    });
    press("{Esc}");
    play(add_rec);
}

TEST_F(contact_form_test, a_blank_or_existing_company_is_asked_again_from_an_empty_field)
{
    struct row {
        const char* typed;
        bool refused;
    };
    const row rows[] = {
        {"Acme", true},   // exists
        {"", true},       // blank
        {" Zeta", true},  // begins with a blank
        {"ACME", false},  // the test is exact: case counts
        {"Acme Co", false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string("typed '") + r.typed + "'");
        keys = headless_backend{};
        given(names{"Acme"});
        press(std::string(r.typed) + "{Enter}");
        keys.then([&] {
            if (r.refused) {
                EXPECT_TRUE(cursor_on(11, 4));
                expect_bar(11, 4, 49, 1, 0x0A, std::string(49, ' '));
                EXPECT_EQ(help_scr, 23);
            } else {
                EXPECT_TRUE(cursor_on(11, 5)) << "the street comes next";
                EXPECT_EQ(form_text(11, 4, 49), padded(r.typed, 49));
                EXPECT_EQ(form_attr(11, 4), 0x78);
                EXPECT_EQ(help_scr, 14);
            }
        });
        press("{Esc}");
        play(add_rec);
        EXPECT_EQ(pop_num, 0);
        EXPECT_EQ(contact_bytes(), bytes_of(contact("Acme")));
        EXPECT_EQ(total, 1u);
    }
}

TEST_F(contact_form_test, what_it_stores_goes_to_its_place_by_the_upper_cased_names)
{
    struct row {
        names family;
        names typed;
        names after;
        uint32_t current;  // the place of the last one stored
    };
    const row rows[] = {
        {{}, {"Able"}, {"Able"}, 1},
        {{"Able", "Cole"}, {"Baker"}, {"Able", "Baker", "Cole"}, 2},
        {{"Able", "Cole"}, {"Zeta"}, {"Able", "Cole", "Zeta"}, 3},
        {{"ACME"}, {"Acme"}, {"Acme", "ACME"}, 1},  // just before the one equal when upper-cased
        {{"Abel"}, {"ACME"}, {"Abel", "ACME"}, 2},
        {{"Able", "Cole"}, {"Zeta", "Baker"}, {"Able", "Baker", "Cole", "Zeta"}, 2},
        {{}, {"Cole", "Able", "Bell"}, {"Able", "Bell", "Cole"}, 2},
    };
    for (const row& r : rows) {
        SCOPED_TRACE("adding to a family of " + std::to_string(r.family.size()));
        keys = headless_backend{};
        given(r.family, static_cast<uint32_t>(r.family.size()));
        std::string script;
        for (const std::string& company : r.typed)
            script += typed_company_only(company);
        press(script + "{Esc}");
        play(add_rec);
        std::string expected;
        std::string list;
        for (const std::string& company : r.after) {
            bool typed = std::find(r.typed.begin(), r.typed.end(), company) != r.typed.end();
            expected += bytes_of(typed ? blank_contact(company) : contact(company));
            list += list_line(company);
        }
        EXPECT_EQ(stored_companies(), r.after);
        EXPECT_EQ(contact_bytes(), expected);
        EXPECT_EQ(list_bytes(), list);
        EXPECT_EQ(current, r.current);
        EXPECT_EQ(total, r.after.size());
        EXPECT_EQ(new_data_file, 0);
    }
}

TEST_F(contact_form_test, esc_in_any_field_loses_only_the_contact_being_typed)
{
    struct row {
        const char* field;
        int enters_after_company;
    };
    const row rows[] = {
        {"street", 0},  {"zip", 3},   {"phone", 4}, {"fax", 7},
        {"initial", 8}, {"next", 10}, {"last", 11}, {"notes", 12},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string("Esc in the ") + r.field);
        keys = headless_backend{};
        given(names{"Able"});
        press(typed_company_only("Carr") + "Dunn{Enter}" + enters(r.enters_after_company) +
              "Half typed{Esc}");
        play(add_rec);
        EXPECT_EQ(pop_num, 0);
        EXPECT_EQ(contact_bytes(), bytes_of(contact("Able")) + bytes_of(blank_contact("Carr")));
        EXPECT_EQ(total, 2u);
        EXPECT_EQ(current, 2u);
    }
}

TEST_F(contact_form_test, esc_in_the_first_empty_form_makes_the_first_contact_current)
{
    given(names{"Able", "Bell", "Cole"}, 3);
    press("{F4}{Esc}");
    keys.then([&] {
        EXPECT_EQ(current, 1u);
        EXPECT_EQ(shown_company(), "Able");
        EXPECT_EQ(counter(), "1/3");
    });
    press("{Esc}");
    play(edit_rec);
    EXPECT_EQ(stored_companies(), (names{"Able", "Bell", "Cole"}));
}

TEST_F(contact_form_test, a_next_date_offers_an_event_that_stays_whatever_becomes_of_the_contact)
{
    struct row {
        const char* what;
        const char* next;  // typed into the next date
        const char* rest;  // then: the event's message (when offered), last date, notes
        bool offered;
        std::string events;  // the event file afterwards
        names contacts;
    };
    const row rows[] = {
        {"stored event, contact abandoned in the last date",
         "030495",
         "Call about the order{Enter}{Esc}",
         true,
         event_bytes("03/04/95 Sat", "Dunn", "Call about the order"),
         {"Able"}},
        {"stored event, contact abandoned in the notes",
         "030495",
         "Call{Enter}{Enter}Half{Esc}",
         true,
         event_bytes("03/04/95 Sat", "Dunn", "Call"),
         {"Able"}},
        {"event dropped, contact stored",
         "030495",
         "Later{Esc}{Enter}{Enter}{Esc}",
         true,
         "",
         {"Able", "Dunn"}},
        {"no next date, no event", "{Enter}", "{Enter}{Enter}{Esc}", false, "", {"Able", "Dunn"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        keys = headless_backend{};
        std::filesystem::remove(drive.path(event_path));
        given(names{"Able"});
        press("Dunn{Enter}" + enters(10) + r.next);
        keys.then([&] {
            const bool shown = text_at(6, 10, 68).find("ADD EVENT") != std::string::npos;
            EXPECT_EQ(shown, r.offered);
            if (r.offered) {
                EXPECT_EQ(text_at(16, 13, 12), "03/04/95 Sat");
                EXPECT_EQ(text_at(16, 14, 49), padded("Dunn", 49));
                EXPECT_EQ(help_scr, 11);
            } else {
                EXPECT_TRUE(cursor_on(41, 13)) << "straight on to the last date";
            }
        });
        press(r.rest);
        play(add_rec);
        EXPECT_EQ(stored_companies(), r.contacts);
        EXPECT_EQ(drive.read(event_path), r.events);
    }
}

// A file size limit fails every write past it as a full disk does (EFBIG, a disk fault), until
// it is lifted.
class file_size_limit {
public:
    explicit file_size_limit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lower = saved_;
        lower.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~file_size_limit()
    {
        lift();
        std::signal(SIGXFSZ, previous_);
    }
    file_size_limit(const file_size_limit&) = delete;
    file_size_limit& operator=(const file_size_limit&) = delete;
    void lift() { setrlimit(RLIMIT_FSIZE, &saved_); }

private:
    rlimit saved_{};
    void (*previous_)(int) = SIG_DFL;
};

// The disk is full when the next date's event is stored, four windows deep (the main menu, the
// browser, the add form, the event form): the FILE ERROR window opens all the same, I goes back
// to the form, and the contact being typed is stored once there is room again.
TEST_F(contact_form_test, a_disk_fault_in_the_next_date_event_returns_to_the_form)
{
    drive.write(event_path, event_bytes("01/02/95 Mon", "Able", "Lunch"));
    given(names{"Able"});
    install_fault_handler(dos_error_handler);
    pop_up(25, 9, 30, 9, 7, 14, 2);   // the main menu
    pop_up(10, 4, 60, 18, 7, 14, 2);  // the browser
    file_size_limit full(200);        // the event file (122 bytes) has no room for another

    press("Dunn{Enter}" + enters(10) + "030495" + "Call{Enter}");
    keys.then([&] {
        EXPECT_EQ(text_at(20, 10, 40).find("FILE ERROR"), 15u) << text_at(20, 10, 40);
        EXPECT_EQ(pop_num, 5);
        full.lift();
    });
    press("i");
    keys.then([&] {
        EXPECT_EQ(pop_num, 3) << "back in the add form";
        EXPECT_EQ(form_text(2, 1, 14), "ADD CONTACTS -");
        EXPECT_EQ(trimmed_form_text(11, 4, 49), "Dunn");
        EXPECT_TRUE(cursor_on(41, 13)) << "on the last date, the field after the next date";
    });
    press("{Enter}{Enter}{Esc}");
    play(add_rec);
    EXPECT_TRUE(returned);
    EXPECT_EQ(stored_companies(), (names{"Able", "Dunn"})) << "the contact typed is not lost";
    EXPECT_EQ(drive.read(event_path), event_bytes("01/02/95 Mon", "Able", "Lunch"))
        << "the event that found no room left nothing of itself";
    install_fault_handler(nullptr);
}

// The disk refuses the contact itself (no room for another record): after the FILE ERROR the
// form keeps what was typed, each field edited again from its value, so the contact can be
// stored once there is room instead of being typed again from nothing.
TEST_F(contact_form_test, a_contact_the_disk_refused_stays_in_the_form_to_be_stored_again)
{
    given(names{"Able"});
    faults_asked = 0;
    install_fault_handler(ignore_fault);
    file_size_limit full(500);  // the contact file (431 bytes) has no room for another
    press("Dunn{Enter}Main St{Enter}" + enters(12));
    keys.then([&] {
        EXPECT_EQ(faults_asked, 1) << "the refused save is a FILE ERROR";
        EXPECT_EQ(form_text(2, 1, 14), "ADD CONTACTS -");
        EXPECT_EQ(trimmed_form_text(11, 4, 49), "Dunn") << "what was typed is still there";
        EXPECT_EQ(trimmed_form_text(11, 5, 49), "Main St");
        full.lift();
    });
    press("{Enter}" + enters(13) + "{Esc}");
    play(add_rec);
    install_fault_handler(nullptr);
    EXPECT_TRUE(returned);
    EXPECT_EQ(stored_companies(), (names{"Able", "Dunn"}));
    profile dunn = blank_contact("Dunn");
    put_text(dunn.street, sizeof dunn.street, "Main St");
    EXPECT_EQ(contact_bytes().substr(sizeof(profile)), bytes_of(dunn));
}
}  // namespace

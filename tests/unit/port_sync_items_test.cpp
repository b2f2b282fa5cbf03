// A sync's items: a server card brought to a changed contact keeps every line it does not need
// to change, byte for byte, and reads back as that contact; events out and back; and the URLs a
// sync refuses before it sends anything.
#include <algorithm>
#include <cstring>
#include <functional>
#include <sstream>

#include <gtest/gtest.h>

#include "quilport/dav_client.h"
#include "quilport/sync_items.h"
#include "tests/unit/port_fixture.h"

using namespace port_test;
using lines = std::vector<std::string>;

namespace {
const std::string uid_key = "id\0CLIENTS";

// A card as a phone leaves it: properties a contact has no field for, a folded photo, a home
// address beside the work one, a mobile beside the work phone.
const std::string phone_card =
    "BEGIN:VCARD\r\n"
    "VERSION:3.0\r\n"
    "UID:phone-made-1\r\n"
    "FN:Dana Lee\r\n"
    "N:Lee;Dana;;;\r\n"
    "ORG:Delta Labs\r\n"
    "EMAIL;TYPE=INTERNET:dana@delta.example\r\n"
    "PHOTO;ENCODING=b;TYPE=JPEG:bm90IGEgcmVhbCBwaG90bywgb25seSBpdHMgYnl0ZXMgbm90IGEgcmVh\r\n"
    " bCBwaG90bywgb25seSBpdHMgYnl0ZXMg\r\n"
    "BDAY:1980-02-29\r\n"
    "TEL;TYPE=WORK:217-555-0100\r\n"
    "TEL;TYPE=CELL:555-0111\r\n"
    "ADR;TYPE=HOME:;;9 Home Rd;Elm;IL;60000;\r\n"
    "ADR;TYPE=WORK:;;1 Lab Way;Urbana;IL;61801;\r\n"
    "NOTE:first note\r\n"
    "X-PHONE-APP:keep me\r\n"
    "END:VCARD\r\n";

// The physical lines of a text, each with its CR LF.
lines lines_of(const std::string& text)
{
    lines out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line + "\n");
    return out;
}

lines minus(lines a, const lines& b)
{
    for (const std::string& line : b)
        if (auto at = std::find(a.begin(), a.end(), line); at != a.end())
            a.erase(at);
    return a;
}

profile read_card(const std::string& card)
{
    profile rec;
    std::string uid;
    std::vector<std::string> problems;
    EXPECT_TRUE(card_contact(card, rec, uid, problems)) << card;
    return rec;
}

profile with(const profile& rec, field_index f, const std::string& value)
{
    contact_values v = values_of(rec);
    v[f] = value;
    std::vector<std::string> problems;
    return profile_of(v, problems);
}
}  // namespace

TEST(sync_items, an_updated_card_writes_again_only_what_the_changed_field_holds)
{
    const profile was = read_card(phone_card);
    ASSERT_EQ(text(was, f_phone), "(217) 555-0100");
    ASSERT_EQ(text(was, f_street), "1 Lab Way");
    const struct {
        const char* name;
        std::function<profile(const profile&)> change;
        lines dropped, added;
    } cases[] = {
        {"nothing changed", [](const profile& r) { return r; }, {}, {}},
        {"the phone",
         [](const profile& r) { return with(r, f_phone, "(217) 555-0199"); },
         {"TEL;TYPE=WORK:217-555-0100\r\n"},
         {"TEL;TYPE=WORK,VOICE:(217) 555-0199\r\n"}},
        {"the work address, the home one kept",
         [](const profile& r) { return with(r, f_street, "2 Lab Way"); },
         {"ADR;TYPE=WORK:;;1 Lab Way;Urbana;IL;61801;\r\n"},
         {"ADR;TYPE=WORK:;;2 Lab Way;Urbana;IL;61801;\r\n"}},
        {"the notes, with an e-mail row of their own",
         [](const profile& r) {
             return with(r, f_notes,
                         "E-mail: dana@delta.example\nE-mail: lab@delta.example\nsecond note");
         },
         {"NOTE:first note\r\n"},
         {"NOTE:E-mail: dana@delta.example\\nE-mail: lab@delta.example\\nsecond note\r\n",
          "EMAIL;TYPE=INTERNET:lab@delta.example\r\n"}},
        {"the company",
         [](const profile& r) { return with(r, f_company, "Delta Research"); },
         {"ORG:Delta Labs\r\n"},
         {"ORG:Delta Research\r\n"}},
        {"the contact person",
         [](const profile& r) { return with(r, f_contact, "Dana Q. Lee"); },
         {"FN:Dana Lee\r\n", "N:Lee;Dana;;;\r\n"},
         {"FN:Dana Q. Lee\r\n", "N:Lee;Dana Q.;;;\r\n"}},
        {"a date",
         [](const profile& r) { return with(r, f_next, "2027-03-15"); },
         {},
         {"X-QUILLMAR-NEXT:2027-03-15\r\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const profile now = c.change(was);
        const std::string out = updated_card(phone_card, now, uid_key);
        EXPECT_EQ(minus(lines_of(phone_card), lines_of(out)), c.dropped);
        EXPECT_EQ(minus(lines_of(out), lines_of(phone_card)), c.added);
        // The lines kept keep their order, and the card reads back as the contact now.
        lines kept = minus(lines_of(phone_card), c.dropped);
        EXPECT_EQ(minus(lines_of(out), c.added), kept);
        EXPECT_EQ(bytes_of(read_card(out)), bytes_of(now));
    }
}

TEST(sync_items, a_new_card_takes_the_uid_it_is_given)
{
    const profile rec = record({{f_company, "Echo Corp"}, {f_contact, "Eve Stone"}});
    const std::string card = new_card(rec, "urn:uuid:given-1", uid_key);
    profile back;
    std::string uid;
    std::vector<std::string> problems;
    ASSERT_TRUE(card_contact(card, back, uid, problems));
    EXPECT_EQ(uid, "urn:uuid:given-1");
    EXPECT_EQ(bytes_of(back), bytes_of(rec));
    EXPECT_EQ(std::count(card.begin(), card.end(), '\n'), std::count(card.begin(), card.end(), '\r'));
}

TEST(sync_items, events_go_out_and_come_back_and_a_completed_to_do_is_done)
{
    e ev;
    std::memset(&ev, ' ', sizeof ev);
    std::memcpy(ev.date, "03/15/27 Mon", 12);
    std::memcpy(ev.company, "Acme Tools", 10);
    std::memcpy(ev.comment, " send the catalogue", 19);
    terminate_strings(ev);
    const company_index companies(std::string(ev.company, 49));
    for (bool todo : {false, true}) {
        SCOPED_TRACE(todo ? "to-do" : "event");
        std::string why;
        std::string object = event_object(ev, "ev-1@quillmar", todo, uid_key, why);
        ASSERT_EQ(why, "");
        e back;
        std::string uid;
        bool done = true;
        std::vector<std::string> problems;
        ASSERT_TRUE(calendar_event(object, companies, back, uid, done, problems));
        EXPECT_EQ(std::memcmp(&back, &ev, sizeof ev), 0) << object;
        EXPECT_EQ(uid, "ev-1@quillmar");
        EXPECT_FALSE(done);
        if (todo) {
            object.replace(object.find("STATUS:NEEDS-ACTION"), 19, "STATUS:COMPLETED");
            ASSERT_TRUE(calendar_event(object, companies, back, uid, done, problems));
            EXPECT_TRUE(done);
        }
    }
    e undated = ev;
    std::memcpy(undated.date, "13/45/27    ", 12);
    std::string why;
    EXPECT_EQ(event_object(undated, "ev-2@quillmar", false, uid_key, why), "");
    EXPECT_NE(why, "");
}

// Plain http goes only to this machine; a login never goes in the URL.
TEST(dav_client, refuses_a_url_before_anything_is_sent)
{
    const struct {
        const char* url;
        const char* refusal;  // a part of the message, "" when taken
    } cases[] = {
        {"https://dav.example.com/u/contacts/", ""},
        {"http://127.0.0.1:5232/u/contacts/", ""},
        {"http://127.8.9.10/u/", ""},
        {"http://localhost/u/", ""},
        {"http://[::1]:8000/u/", ""},
        {"http://dav.example.com/u/contacts/", "plain http:// is refused to dav.example.com"},
        {"http://127.0.0.1.example.com/u/", "plain http:// is refused"},
        {"http://10.0.0.1/u/", "plain http:// is refused"},
        {"ftp://127.0.0.1/u/", "must start with https://"},
        {"https://ann:secret@dav.example.com/u/", "a login in the URL is refused"},
        {"not a url", "no URL of a server"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        dav_client client(c.url, dav_kind::contacts, {});
        if (*c.refusal == '\0') {
            EXPECT_EQ(client.error(), "");
        } else {
            EXPECT_NE(client.error().find(c.refusal), std::string::npos) << client.error();
            EXPECT_EQ(client.error().find("secret"), std::string::npos);
        }
    }
    dav_client spaced("https://dav.example.com/ann/my%20contacts", dav_kind::contacts, {});
    EXPECT_EQ(spaced.path(), "/ann/my contacts/");
    EXPECT_EQ(escaped_path(spaced.path()), "/ann/my%20contacts/");
}

// quilport's command line: what each form asks for, the settings' directory and family when -d
// and -f are left out, and the forms that are refused.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "quilport/command_line.h"

using args = std::vector<std::string>;

TEST(command_line, takes_each_form_and_fills_in_the_settings)
{
    parsed_command e = parse_command_line({"export", "ics", "--todo", "-o", "f.ics"},
                                          "c:\\quillmar\\data\\", "contacts");
    ASSERT_EQ(e.error, "");
    const auto& out = std::get<export_request>(e.request);
    EXPECT_EQ(out.format, exchange_format::ics);
    EXPECT_TRUE(out.todo);
    EXPECT_EQ(out.output, "f.ics");
    EXPECT_EQ(out.paths.contacts(), "c:\\quillmar\\data\\contacts.dat");

    for (exchange_format format : {exchange_format::csv, exchange_format::ics}) {
        const std::string name = format == exchange_format::csv ? "csv" : "ics";
        parsed_command i = parse_command_line(
            {"import", name, "-f", "clients", "in." + name, "-d", "/srv/data", "--dry-run"},
            "c:\\quillmar\\data\\", "contacts");
        ASSERT_EQ(i.error, "");
        const auto& in = std::get<import_request>(i.request);
        EXPECT_EQ(in.format, format);
        EXPECT_EQ(in.input, "in." + name);
        EXPECT_TRUE(in.dry_run);
        EXPECT_EQ(in.paths.contacts(), "/srv/data/clients.dat");
        EXPECT_EQ(in.paths.backup(), "/srv/data/clients.bkc");
    }

    parsed_command f = parse_command_line({"find", "--mutt", "Müller", "-f", "clients"},
                                          "c:\\quillmar\\data\\", "contacts");
    ASSERT_EQ(f.error, "");
    const auto& found = std::get<find_request>(f.request);
    EXPECT_EQ(found.text, "Müller");
    EXPECT_TRUE(found.mutt);
    EXPECT_EQ(found.paths.contacts(), "c:\\quillmar\\data\\clients.dat");

    parsed_command s = parse_command_line(
        {"sync", "--contacts", "https://h/c/", "--events", "https://h/cal/", "--todo",
         "--dry-run", "--cacert", "office.pem", "--timeout", "5", "-f", "clients"},
        "c:\\quillmar\\data\\", "contacts");
    ASSERT_EQ(s.error, "");
    const auto& synced = std::get<sync_request>(s.request);
    EXPECT_EQ(synced.contacts_url, "https://h/c/");
    EXPECT_EQ(synced.events_url, "https://h/cal/");
    EXPECT_TRUE(synced.todo && synced.dry_run);
    EXPECT_EQ(synced.cacert, "office.pem");
    EXPECT_EQ(synced.timeout, 5);
    EXPECT_EQ(synced.paths.sync_state(), "c:\\quillmar\\data\\clients.syn");

    parsed_command h = parse_command_line({"-h"}, "", "");
    EXPECT_EQ(h.error, "");
    EXPECT_TRUE(std::holds_alternative<help_request>(h.request));
}

// The settings of quillmar.exe that fill in -d and -f are held to setup's rules: a damaged one is
// taken as shipped, and said so.
TEST(command_line, a_damaged_setting_is_taken_as_shipped_with_a_notice)
{
    struct row {
        int id;
        const char* stored;
        const char* taken;
        bool told;
    };
    const row rows[] = {
        {qm_slot::family, "clients", "clients", false},
        {qm_slot::family, "../../ev", "contacts", true},
        {qm_slot::data_dir, "d:\\data\\", "d:\\data\\", false},
        {qm_slot::data_dir, "..\\..\\", "c:\\quillmar\\data\\", true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.stored);
        slot_values settings;
        for (const settings_slot& slot : quillmar_settings.slots)
            settings.push_back(shipped_bytes(slot).substr(0, static_cast<std::size_t>(slot.width)));
        std::string& value = settings[static_cast<std::size_t>(r.id)];
        value = std::string(r.stored) + std::string(value.size() - std::strlen(r.stored), ' ');
        std::string notice;
        EXPECT_EQ(manager_setting(settings, r.id, notice), r.taken);
        EXPECT_EQ(!notice.empty(), r.told) << notice;
        if (r.told) {
            EXPECT_NE(notice.find("is damaged"), std::string::npos) << notice;
        }
    }
}

TEST(command_line, refuses_what_it_cannot_do)
{
    const args rows[] = {
        {},
        {"copy", "vcard"},
        {"export"},
        {"export", "pdf"},
        {"import", "ics", "x.ics", "--no-extras"},  // a calendar has no notes
        {"import", "vcard"},             // no file
        {"export", "vcard", "--todo"},   // to-dos are the calendar's
        {"export", "csv", "--dry-run"},  // a dry run is the import's
        {"import", "csv", "a.csv", "-o", "b"},
        {"export", "vcard", "-f"},           // an option without its value
        {"export", "vcard", "-f", "..\\x"},  // a family that would lead elsewhere
        {"export", "vcard", "-f", "a/b"},
        {"export", "vcard", "-f", "ninechars"},
        {"import", "csv", "a.csv", "b.csv"},
        {"find"},                   // no text
        {"find", "  "},             // nothing but blanks
        {"find", "Acme", "Tools"},  // two words without quotes
        {"find", "Acme", "--dry-run"},
        {"find", "Acme", "-d"},
        {"find", "Acme", "-f", "a/b"},
        {"sync"},                                         // no address book
        {"sync", "--events", "https://h/cal/"},           // the contacts go always
        {"sync", "--contacts", "https://h/c/", "--todo"},  // to-dos without a calendar
        {"sync", "--contacts"},
        {"sync", "--contacts", "https://h/c/", "--timeout", "0"},
        {"sync", "--contacts", "https://h/c/", "--timeout", "5s"},
        {"sync", "--contacts", "https://h/c/", "--password", "x"},  // never a login here
        {"sync", "--contacts", "https://h/c/", "-f", "a/b"},
    };
    for (const args& a : rows) {
        std::string line;
        for (const std::string& part : a)
            line += part + " ";
        SCOPED_TRACE(line);
        EXPECT_NE(parse_command_line(a, "c:\\data\\", "contacts").error, "");
    }
    // Without a program file to read, -d and -f must be given.
    EXPECT_NE(parse_command_line({"export", "csv"}, "", "").error, "");
    EXPECT_NE(parse_command_line({"export", "csv", "-d", "/d"}, "", "").error, "");
    EXPECT_EQ(parse_command_line({"export", "csv", "-d", "/d", "-f", "a"}, "", "").error, "");
}

// The manual page reads on the 80-column terminals the programs run on: no line wraps.
TEST(command_line, the_manual_page_fits_80_columns)
{
    std::string page = usage_text();
    std::size_t start = 0, number = 1;
    for (std::size_t end; (end = page.find('\n', start)) != std::string::npos; start = end + 1) {
        EXPECT_LE(end - start, 79u) << "line " << number << ": " << page.substr(start, end - start);
        ++number;
    }
}

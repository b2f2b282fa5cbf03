// A data family of contacts for the contact screens: contacts (contact_builder.h) written as the
// contact file, counted as start-up counts them and listed as the main menu lists them; key
// scripts with the browser's keys; the form window's cells by window position.
#pragma once

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/records.h"
#include "platform/keys.h"
#include "quillmar/state.h"
#include "quillmar/store/contact_store.h"
#include "quillmar/store/family_files.h"
#include "tests/screen/contact_builder.h"
#include "tests/screen/field_fixture.h"
#include "tests/screen/screen_fixture.h"

class contact_family : public screen_test {
protected:
    void SetUp() override
    {
        screen_test::SetUp();
        drive.make_default_layout();
        std::strcpy(family, "contacts");
    }

    // Writes the contact file (none at all for an empty family), counts it as start-up does,
    // builds the name list as the main menu does and makes contact `at` current.
    void given(const std::vector<profile>& contacts, uint32_t at = 1)
    {
        std::string bytes;
        for (const profile& p : contacts)
            bytes += bytes_of(p);
        if (contacts.empty())
            std::filesystem::remove(drive.path(data_path));
        else
            drive.write(data_path, bytes);
        make_file_names();
        list_companies();
        current = at;
    }
    void given(const std::vector<std::string>& companies, uint32_t at = 1)
    {
        std::vector<profile> contacts;
        for (const std::string& company : companies)
            contacts.push_back(contact(company));
        given(contacts, at);
    }

    std::string contact_bytes() const { return drive.read(data_path); }
    std::string list_bytes() const { return drive.read(list_path); }

    // The companies of the contact file, trimmed, in file order.
    std::vector<std::string> stored_companies() const
    {
        std::string bytes = contact_bytes();
        std::vector<std::string> names;
        for (std::size_t at = 0; at + sizeof(profile) <= bytes.size(); at += sizeof(profile)) {
            std::string name = bytes.substr(at, 49);
            name.erase(name.find_last_not_of(' ') + 1);
            names.push_back(name);
        }
        return names;
    }

    // Types `script` (see type_keys) with the browser's keys as well: {F4} {F8} {F12} {AltL},
    // and {PgDn}, which none of them takes.
    void press(std::string_view script)
    {
        struct named {
            std::string_view name;
            int scan;
        };
        static const named names[] = {{"F4", scan::f4},
                                      {"F8", scan::f8},
                                      {"F12", scan::f12},
                                      {"AltL", scan::alt_l},
                                      {"PgDn", scan::page_down}};
        std::size_t done = 0;
        for (std::size_t k = script.find('{'); k != std::string_view::npos;
             k = script.find('{', k + 1)) {
            std::size_t close = script.find('}', k);
            std::string_view name = script.substr(k + 1, close - k - 1);
            for (const named& key : names)
                if (key.name == name) {
                    type_keys(keys, script.substr(done, k - done));
                    keys.ext(key.scan);
                    done = close + 1;
                }
        }
        type_keys(keys, script.substr(done));
    }

    // Cells of the contact window (text area from column 10, row 4) by window position.
    static std::string form_text(int x, int y, int length) { return text_at(x + 9, y + 3, length); }
    static int form_attr(int x, int y) { return attr_at(x + 9, y + 3); }
    static std::string trimmed_form_text(int x, int y, int length)
    {
        std::string text = form_text(x, y, length);
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }
    // The contact the browser shows: its company and the counter "n/total".
    static std::string shown_company() { return trimmed_form_text(11, 4, 49); }
    static std::string counter() { return trimmed_form_text(2, 18, 12); }
    // Whether the cursor stands on window position (x, y).
    bool cursor_on(int x, int y) const
    {
        return keys.cursor_col == x + 9 && keys.cursor_row == y + 3;
    }

    // The labels of the browser and the add form: every word of each label row where the row
    // puts it, in white on light grey.
    static void expect_contact_labels()
    {
        struct label_row {
            int row;
            std::string_view text;
        };
        static const label_row rows[] = {
            {4, " Company:"},
            {5, "  Street:"},
            {6, "    City:                        State:     Zip:"},
            {7, "   Phone:"},
            {9, " Contact:"},
            {10, "  Direct:                          Fax:"},
            {12, " Initial:                      Written:"},
            {13, "    Next:                         Last:"},
            {15, "   Notes:"},
        };
        for (const label_row& r : rows) {
            for (std::size_t at = r.text.find_first_not_of(' '); at != std::string_view::npos;) {
                std::size_t end = std::min(r.text.find(' ', at), r.text.size());
                const std::string word(r.text.substr(at, end - at));
                const int x = static_cast<int>(at) + 1;
                SCOPED_TRACE(word);
                EXPECT_EQ(form_text(x, r.row, static_cast<int>(word.size())), word);
                EXPECT_EQ(form_attr(x, r.row), 127);
                at = r.text.find_first_not_of(' ', end);
            }
        }
    }

    // Enter `n` times: through fields left as they are.
    static std::string enters(int n)
    {
        std::string script;
        for (int k = 0; k < n; ++k)
            script += "{Enter}";
        return script;
    }

    static constexpr const char* data_path = "quillmar/data/contacts.dat";
    static constexpr const char* list_path = "quillmar/data/contacts.lst";
    static constexpr const char* event_path = "quillmar/data/contacts.evn";
};

// Accented letters typed into the contact manager's fields: the key decoder gives the code page
// byte (é is 0x82), the field takes it, the screen shows it and the contact file stores it; the
// field editor core takes such bytes only when the editor asks for them, so setup's fields,
// which become paths and file names, still refuse them. Printed, the default route (lp) gets
// the letter itself in UTF-8 and a printer file the code page byte.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fields/field_editor.h"
#include "quillmar/print/contact_list.h"
#include "quillmar/screens/contact_form.h"
#include "tests/screen/contact_fixture.h"

namespace {
using names = std::vector<std::string>;

class accented_entry_test : public contact_family {
protected:
    void SetUp() override
    {
        contact_family::SetUp();
        const char* path = std::getenv("PATH");
        const char* home = std::getenv("HOME");
        saved_path_ = path ? path : "/usr/bin:/bin";
        saved_home_ = home ? home : "";
    }
    void TearDown() override
    {
        unsetenv("QUILLMAR_PRN");
        setenv("PATH", saved_path_.c_str(), 1);
        setenv("HOME", saved_home_.c_str(), 1);
        contact_family::TearDown();
    }

    // The contact list printed where the printer setting says: no setting and a stand-in lp on
    // the PATH that keeps what it is given is the default route.
    std::string printed_list(const char* setting)
    {
        setenv("HOME", drive.path("").c_str(), 1);  // prn.txt and the printer log stay here
        const std::filesystem::path lp = drive.path("bin/lp"), out = drive.path("printed");
        std::filesystem::create_directories(lp.parent_path());
        std::ofstream(lp) << "#!/bin/sh\ncat > '" << out.string() << "'\n";
        std::filesystem::permissions(lp, std::filesystem::perms::owner_all);
        setenv("PATH", (lp.parent_path().string() + ":/usr/bin:/bin").c_str(), 1);
        if (setting)
            setenv("QUILLMAR_PRN", drive.path(setting).c_str(), 1);
        else
            unsetenv("QUILLMAR_PRN");
        play(print_list);
        return drive.read(setting ? setting : "printed");
    }

    std::string saved_path_, saved_home_;
};

TEST_F(accented_entry_test, a_typed_e_acute_lands_as_byte_0x82_and_shows_as_itself)
{
    given(names{"Able", "Zeta"}, 1);
    // "Café Crème", contact "José Muñoz", notes "Añejo": é 0x82, è 0x8A, ñ 0xA4.
    press("Caf\x82 Cr\x8Ame{Enter}");
    keys.then([&] { EXPECT_EQ(form_text(11, 4, 10), "Caf\x82 Cr\x8Ame"); });  // at rest
    press(enters(5) + "Jos\x82 Mu\xA4oz{Enter}");
    keys.then([&] { EXPECT_EQ(form_text(11, 9, 10), "Jos\x82 Mu\xA4oz"); });
    press(enters(6) + "A\xA4\x65jo");
    keys.then([&] { EXPECT_EQ(form_text(11, 15, 5), "A\xA4\x65jo"); });  // while it is typed
    press("{Enter}");
    press("{Esc}");
    play(add_rec);

    std::string stored = contact_bytes();
    ASSERT_EQ(stored.size(), 3 * sizeof(profile));
    // Placed by its bytes: "Caf" sorts between Able and Zeta whatever follows.
    std::string cafe = stored.substr(sizeof(profile), sizeof(profile));
    EXPECT_EQ(cafe.substr(0, 11), "Caf\x82 Cr\x8Ame ");
    EXPECT_EQ(cafe.substr(offsetof(profile, contact), 11), "Jos\x82 Mu\xA4oz ");
    EXPECT_EQ(cafe.substr(offsetof(profile, notes), 6), "A\xA4\x65jo ");
}

TEST_F(accented_entry_test, a_typed_e_acute_prints_as_itself_and_as_its_byte_to_a_file)
{
    given(names{});
    press("Caf\x82 Noir{Enter}" + enters(13) + "{Esc}");
    play(add_rec);
    ASSERT_EQ(contact_bytes().substr(0, 10), "Caf\x82 Noir ");
    EXPECT_NE(printed_list(nullptr).find("Café Noir"), std::string::npos);
    EXPECT_NE(printed_list("prn.out").find("Caf\x82 Noir"), std::string::npos);
}

TEST(field_core, takes_code_page_bytes_only_when_the_editor_asks)
{
    struct row {
        int key;
        bool code_page;
        bool taken;
    };
    const row rows[] = {
        {0x82, true, true},    // é in the manager's fields
        {0x82, false, false},  // and refused by setup's
        {0xA5, true, true},    // Ñ
        {0xFE, true, true},    // the last glyph of the code page
        {0xFF, true, false},   // its no-break space is no character to type
        {127, true, false},    // nor is DEL
        {'a', false, true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.key);
        char text[] = "    ";
        edit_field field{text, 4, 4, 1, 1, 0x0A, 0};
        typing_rules rules{false, false, false, r.code_page};
        type_char(field, r.key, rules);
        EXPECT_EQ(text[0] == static_cast<char>(r.key), r.taken);
        EXPECT_EQ(field.i, r.taken ? 1 : 0);
    }
}
}  // namespace

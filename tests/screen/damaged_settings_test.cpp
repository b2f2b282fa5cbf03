// Settings slots damaged in the program file, as only a damaged or tampered file can hold them:
// each that the manager builds a path on is held to setup's rule as it starts, taken as shipped
// when it breaks it, and named in a notice. This executable brings its own settings block in
// place of the one linked into the program, so a test can damage it.
#include <cstring>
#include <filesystem>
#include <string>

#include "core/settings_slots.h"
#include "platform/keys.h"
#include "quillmar/startup.h"
#include "screen_fixture.h"

namespace fs = std::filesystem;

namespace {
settings_image<quillmar_settings.size()> test_block =
    make_settings_image<quillmar_settings.size()>(quillmar_settings);

// Puts `text` into a text slot, blank-padded, its final NUL left as it is.
void damage(int id, const std::string& text)
{
    const settings_slot& slot = quillmar_settings[id];
    std::string bytes = text;
    bytes.resize(static_cast<std::size_t>(slot.width), ' ');
    std::memcpy(test_block.bytes + (slot.offset - quillmar_settings.base), bytes.data(),
                bytes.size());
}

class damaged_settings_test : public screen_test {
protected:
    void SetUp() override
    {
        screen_test::SetUp();
        drive.make_default_layout();
        test_block = make_settings_image<quillmar_settings.size()>(quillmar_settings);
    }
    void TearDown() override
    {
        test_block = make_settings_image<quillmar_settings.size()>(quillmar_settings);
        screen_test::TearDown();
    }
};
}  // namespace

loaded_settings quillmar_block() { return {quillmar_settings, test_block.bytes}; }

TEST(setting_rules, hold_each_slot_to_what_setup_accepts)
{
    struct row {
        int id;
        const char* value;
        bool valid;
    };
    const row rows[] = {
        {qm_slot::family, "contacts", true},
        {qm_slot::family, "../../ev", false},
        {qm_slot::family, "my.dat", false},
        {qm_slot::family, "", false},
        {qm_slot::data_dir, "d:\\data\\", true},
        {qm_slot::data_dir, "..\\..\\", false},
        {qm_slot::data_dir, "c:data\\", false},
        {qm_slot::data_dir, "c:\\data", false},
        {qm_slot::data_dir, "c:\\da\x01ta\\", false},
        {qm_slot::prog_dir, "c:\\apps\\", true},
        {qm_slot::prog_dir, "c:\\my apps\\", false},
        {qm_slot::user_city, "../../anything", true},  // no path is built on it
    };
    for (const row& r : rows) {
        const settings_slot& slot = quillmar_settings[r.id];
        std::string bytes = r.value;
        bytes.resize(static_cast<std::size_t>(slot.width), ' ');
        EXPECT_EQ(slot_value_valid(quillmar_settings, r.id, bytes), r.valid)
            << slot.name << " " << r.value;
    }
}

// Each damaged slot: the program starts on the shipped value, says so in a notice that waits for
// a key, and no file is made where the damaged value pointed.
TEST_F(damaged_settings_test, a_damaged_slot_falls_back_to_its_shipped_value_with_a_notice)
{
    struct row {
        int id;
        const char* damaged;
        const char* notice;
        const char* shipped;
        const char* stray;  // where the damaged value would have put the company list, or ""
    };
    const row rows[] = {
        {qm_slot::family, "../../ev", "The Default Data File setting is damaged.", "contacts",
         "ev.lst"},
        {qm_slot::data_dir, "..\\..\\", "The Data Directory setting is damaged.",
         "c:\\quillmar\\data\\", ""},
        {qm_slot::prog_dir, "c:\\my apps\\", "The Working Directory setting is damaged.",
         "c:\\quillmar\\", ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.notice);
        reset_state();
        test_block = make_settings_image<quillmar_settings.size()>(quillmar_settings);
        fs::remove(drive.path("quillmar/data/contacts.lst"));
        damage(r.id, r.damaged);
        keys = headless_backend();
        keys.key(' ')
            .then([&] {
                std::string box;
                for (int row_no = 9; row_no <= 17; ++row_no)
                    box += screen_text(1, row_no, 80) + "\n";
                EXPECT_NE(box.find(r.notice), std::string::npos) << box;
                EXPECT_NE(box.find(std::string(" ") + r.shipped + " "), std::string::npos) << box;
            })
            .key(' ')
            .then([] { EXPECT_EQ(screen_text(36, 9, 9), "MAIN MENU"); })
            .key(27);
        EXPECT_EQ(play(quillmar_main), 0);
        EXPECT_TRUE(fs::exists(drive.path("quillmar/data/contacts.lst")))
            << "the main menu's pass ran on the shipped family";
        if (*r.stray != '\0') {
            EXPECT_FALSE(fs::exists(drive.path(r.stray)));
        }
    }
}

TEST_F(damaged_settings_test, shipped_settings_give_no_notice)
{
    keys.key(' ').then([] { EXPECT_EQ(screen_text(36, 9, 9), "MAIN MENU"); }).key(27);
    EXPECT_EQ(play(quillmar_main), 0);
}

// setup's screens on the headless backend: empty working copies, scripted keys that must all be
// used, and the settings as a freshly built quillmar.exe holds them.
#pragma once

#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "field_fixture.h"
#include "platform/console.h"
#include "platform/headless.h"
#include "platform/video.h"
#include "pop/pop.h"
#include "setup/state.h"

// `value` blank-padded to `width` characters and a NUL, into a working copy.
template <std::size_t size>
void set_text(char (&setting)[size], std::string_view value, int width)
{
    std::memset(setting, 0, size);
    std::memset(setting, ' ', static_cast<std::size_t>(width));
    std::memcpy(setting, value.data(), value.size());
}

// The working copies as get_prog_values fills them from the shipped settings.
inline void shipped_settings()
{
    confirm = 1, password_on = 0, global_phone_override = 0, envelope_capability = 1;
    lines_per_page = 66, left_margin = 5, right_margin = 5, top_margin = 6, bottom_margin = 6;
    hard_page_break = 1, eject_page_when_done = 1, split_records_over_pages = 0;
    set_text(user_name, "", 50), set_text(user_street, "", 50), set_text(user_city, "", 40);
    set_text(user_state, "", 2), set_text(user_zip, "", 10);
    set_text(prog_dir, "c:\\quillmar\\", 57), set_text(data_dir, "c:\\quillmar\\data\\", 57);
    set_text(family, "contacts", 8), set_text(default_area_code, "", 3);
}

class setup_test : public ::testing::Test {
protected:
    void SetUp() override { next_case(); }

    // A fresh start for each row of a table: the console, no windows, the shipped settings, and
    // a script of its own.
    void next_case()
    {
        keys = headless_backend{};
        set_backend(&keys);
        reset_console();
        pop_num = 0;
        reset_state();
        shipped_settings();
    }
    void TearDown() override { set_backend(nullptr); }

    // Runs a screen on the keys of `script` (written as type_keys takes them). The screen must
    // read every key and then return or end the program; gives the exit status when it ended,
    // -1 when it returned.
    int play(const std::function<void()>& screen)
    {
        int status = -1;
        bool exhausted = false;
        try {
            screen();
        } catch (const script_exhausted&) {
            exhausted = true;
        } catch (const program_ended& ended) {
            status = ended.status;
        }
        EXPECT_FALSE(exhausted) << "the screen wanted more keys than the script has";
        EXPECT_FALSE(keys.keys_left()) << "the screen ended before the script did";
        return status;
    }
    int play(std::string_view script, const std::function<void()>& screen)
    {
        type_keys(keys, script);
        return play(screen);
    }
    void at_next_key(const std::function<void()>& check) { keys.then(check); }
    void type(std::string_view script) { type_keys(keys, script); }

    static std::string text_at(int col, int row, int length)
    {
        return screen_text(col, row, length);
    }
    static int attr_at(int col, int row) { return cell_attr(col, row); }

    headless_backend keys;
};

// The editors' window: its text area starts at screen column 10, row 5.
inline int screen_col(int window_col) { return window_col + 9; }
inline int screen_row(int window_row) { return window_row + 4; }

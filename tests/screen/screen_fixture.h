// Screens on the headless backend: a fresh program state, a private C: drive with the help file,
// a fixed today, scripted keys, and readers for cells.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "core/dates.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/headless.h"
#include "platform/video.h"
#include "pop/pop.h"
#include "quillmar/state.h"

// A temporary directory that stands in for drive C: while the test runs.
class temp_drive {
public:
    temp_drive()
    {
        char pattern[] = "/tmp/quillmar-test-XXXXXX";
        root_ = mkdtemp(pattern);
        setenv("QUILLMAR_DRIVE_C", root_.c_str(), 1);
    }
    ~temp_drive()
    {
        unsetenv("QUILLMAR_DRIVE_C");
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    temp_drive(const temp_drive&) = delete;
    temp_drive& operator=(const temp_drive&) = delete;

    std::filesystem::path path(const std::string& relative) const { return root_ / relative; }

    // The program and data directories as the default settings name them.
    void make_default_layout(bool with_help = true) const
    {
        std::filesystem::create_directories(path("quillmar/data"));
        if (with_help)
            std::filesystem::copy_file(QUILLMAR_HELP_FILE_PATH, path("quillmar/quillmar.hlp"),
                                       std::filesystem::copy_options::overwrite_existing);
    }

    void write(const std::string& relative, const std::string& bytes) const
    {
        std::filesystem::create_directories(path(relative).parent_path());
        std::ofstream(path(relative), std::ios::binary) << bytes;
    }

    std::string read(const std::string& relative) const
    {
        std::ifstream in(path(relative), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    std::filesystem::path root_;
};

class screen_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_state();
        set_backend(&keys);
        set_fixed_date({2026, 12, 22});
        get_today();  // as the main menu does before any screen opens
    }
    void TearDown() override
    {
        clear_fixed_date();
        set_backend(nullptr);
    }

    // Runs a screen until it returns, ends the program or asks for a key past the script.
    // Gives the exit status when the program ended, -1 otherwise.
    int run(const std::function<void()>& screen)
    {
        returned = waiting = false;
        try {
            screen();
            returned = true;
        } catch (const script_exhausted&) {
            waiting = true;
        } catch (const program_ended& ended) {
            return ended.status;
        }
        return -1;
    }

    // Runs a screen on the script. Every step of it must be used, so no check in it can be
    // skipped by a screen that ended early, and the screen must then return (or end the program)
    // instead of waiting for more keys, so a screen that ignores its last key fails too.
    int play(const std::function<void()>& screen, const headless_backend& script)
    {
        int status = run(screen);
        EXPECT_FALSE(script.keys_left()) << "the screen ended before the script did";
        EXPECT_FALSE(waiting) << "the screen still waits for a key after the script";
        return status;
    }
    int play(const std::function<void()>& screen) { return play(screen, keys); }

    // The same for a screen that is left waiting for a key once the script is used up.
    void play_waiting(const std::function<void()>& screen)
    {
        run(screen);
        EXPECT_FALSE(keys.keys_left()) << "the screen ended before the script did";
        EXPECT_TRUE(waiting) << "the screen returned instead of waiting for a key";
    }

    bool returned = false;  // the last run's screen returned by itself
    bool waiting = false;   // the last run's screen asked for a key past the script

    static std::string text_at(int col, int row, int length)
    {
        return screen_text(col, row, length);
    }
    static int attr_at(int col, int row) { return cell_attr(col, row); }

    // All 2000 cells, for before/after comparisons.
    static std::string all_cells()
    {
        return {reinterpret_cast<const char*>(video_memory()), screen_cells * 2};
    }

    headless_backend keys;
    temp_drive drive;
};

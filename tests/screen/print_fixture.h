// The printing screens on a family of contacts and events, printing to a file of the private
// drive (never the user's home), with the fault windows installed as start-up installs them.
// Expected printouts are written as the text a report sends (`job`), one job per report.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/fault.h"
#include "pop/error_handler.h"
#include "tests/screen/event_screen_fixture.h"

// What the printer file holds after one job whose text is `text`: the carriage return of the
// open, then the text with each line feed as CR LF.
inline std::string job(const std::string& text)
{
    std::string bytes = "\r";
    for (char ch : text)
        bytes += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    return bytes;
}

inline std::string times(int count, const std::string& text)
{
    std::string all;
    for (int k = 0; k < count; ++k)
        all += text;
    return all;
}

// `text` blank-padded (or cut) to `width`, as a stored field prints.
inline std::string padded_to(const std::string& text, std::size_t width)
{
    std::string field = text.substr(0, width);
    field.resize(width, ' ');
    return field;
}

inline profile with_notes(profile p, std::string_view notes)
{
    put_text(p.notes, notes);
    return p;
}

inline std::string rule_of(int count)
{
    return std::string(static_cast<std::size_t>(count), '\xC4');
}

class print_screens : public event_screens {
protected:
    void SetUp() override
    {
        event_screens::SetUp();
        const char* home = std::getenv("HOME");
        saved_home_ = home != nullptr ? home : "";
        setenv("HOME", drive.path("").c_str(), 1);
        print_to("prn.txt");
        install_fault_handler(dos_error_handler);
    }
    void TearDown() override
    {
        install_fault_handler(nullptr);
        unsetenv("QUILLMAR_PRN");
        setenv("HOME", saved_home_.c_str(), 1);
        event_screens::TearDown();
    }

    // The printer target: a file of the drive, or "|command".
    void print_to(const std::string& where) const
    {
        std::string setting = where[0] == '|' ? where : drive.path(where).string();
        setenv("QUILLMAR_PRN", setting.c_str(), 1);
    }
    std::string printed(const std::string& where = "prn.txt") const { return drive.read(where); }
    bool nothing_printed(const std::string& where = "prn.txt") const
    {
        return !std::filesystem::exists(drive.path(where));
    }

    // Runs the screen on the script: it must return by itself with every key used.
    void print(const std::function<void()>& screen)
    {
        play(screen);
        EXPECT_TRUE(returned) << "the screen asked for more keys than the script has";
    }

    // The page layout of a short page: 2 blanks of margin, 2 line feeds of top margin and a
    // body of 5 lines (end_of_page 6).
    static void short_page()
    {
        lines_per_page = 9;
        top_margin = 3;
        bottom_margin = 1;
        left_margin = 2;
    }

    // The first margin of a report on a fresh page with the delivered settings, and a page break.
    static std::string top_of_page() { return "\n\n\n\n\n"; }
    static std::string page_break() { return "\f" + top_of_page(); }

    // The text of the DEVICE ERROR window, when it is open.
    static bool device_error_shown()
    {
        return screen_text(20, 10, 40).find("DEVICE ERROR") != std::string::npos;
    }

    std::string saved_home_;
};

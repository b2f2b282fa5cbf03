// The printing screens on a family of contacts and events, printing to a file of the private
// drive (never the user's home), with the fault windows installed as start-up installs them.
// Expected printouts are written as the text a report sends (`job`), one job per report.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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

// One sheet of a job as it comes out of the printer: its lines, top to bottom, without their
// carriage returns.
struct sheet {
    std::vector<std::string> lines;
    bool blank() const
    {
        return std::all_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find_first_not_of(' ') == std::string::npos;
        });
    }
    // The 1-based numbers of the first and the last line that hold text (0 on a blank sheet).
    int first_text_line() const
    {
        for (std::size_t k = 0; k < lines.size(); ++k)
            if (lines[k].find_first_not_of(' ') != std::string::npos)
                return static_cast<int>(k) + 1;
        return 0;
    }
    int last_text_line() const
    {
        for (std::size_t k = lines.size(); k > 0; --k)
            if (lines[k - 1].find_first_not_of(' ') != std::string::npos)
                return static_cast<int>(k);
        return 0;
    }
    int count(const std::string& text) const
    {
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const auto& line) {
            return line.find(text) != std::string::npos;
        }));
    }
};

// A job's text as the sheets a printer puts out: a form feed ends a sheet, and whatever follows
// the last one (even a lone line feed) is one more sheet.
inline std::vector<sheet> sheets_of(const std::string& job_text)
{
    std::vector<sheet> sheets;
    std::size_t from = 0;
    while (from < job_text.size()) {
        std::size_t feed = job_text.find('\f', from);
        std::string text = job_text.substr(from, feed == std::string::npos ? feed : feed - from);
        sheet one;
        std::string line;
        for (char ch : text) {
            if (ch == '\n') {
                one.lines.push_back(line);
                line.clear();
            } else if (ch != '\r') {
                line += ch;
            }
        }
        one.lines.push_back(line);
        sheets.push_back(one);
        if (feed == std::string::npos)
            break;
        from = feed + 1;
    }
    return sheets;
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
        if (!saved_path_.empty())
            setenv("PATH", saved_path_.c_str(), 1);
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

    // A stand-in lp, first on the PATH, that keeps each job's text in a file of its own (jobs/1,
    // jobs/2, ...); the printer then takes the default route. With `as_command` it is the
    // printer command instead ("|.../lp"), which is given the printer's bytes unchanged.
    void print_to_stand_in_lp(bool as_command = false)
    {
        drive.write("bin/lp", "#!/bin/sh\njobs='" + drive.path("jobs").string() +
                                  "'\nn=$(ls \"$jobs\" | wc -l)\ncat > \"$jobs/$((n + 1))\"\n");
        std::filesystem::create_directories(drive.path("jobs"));
        std::filesystem::permissions(drive.path("bin/lp"), std::filesystem::perms::owner_all);
        if (saved_path_.empty())
            saved_path_ = std::getenv("PATH");
        setenv("PATH", (drive.path("bin").string() + ":" + saved_path_).c_str(), 1);
        if (as_command)
            print_to("|" + drive.path("bin/lp").string());
        else
            unsetenv("QUILLMAR_PRN");
    }
    // The jobs the stand-in lp was given, in order.
    std::vector<std::string> lp_jobs() const
    {
        std::vector<std::string> jobs;
        for (int k = 1; std::filesystem::exists(drive.path("jobs/" + std::to_string(k))); ++k)
            jobs.push_back(drive.read("jobs/" + std::to_string(k)));
        return jobs;
    }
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
    std::string saved_path_;
};

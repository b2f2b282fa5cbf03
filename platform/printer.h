// The printer device PRN. The old program opened PRN as a DOS text stream: a carriage return at
// open, every line feed sent as CR LF, every other byte as it is, and the line handed to the
// device at each line feed, so that a printer fault showed at the first line feed after it.
// This stream keeps those bytes and that rhythm, and sends each report (one open to one close,
// a job) where QUILLMAR_PRN says, read afresh at every open:
//   - a file path: the bytes are appended to a file, and written into a device, a pipe or a
//     terminal as it is (platform/write_target.h), never by a file put in its place;
//   - "|command": the bytes are the standard input of /bin/sh -c command, one process per job;
//   - a file path ending in ".pdf": each job is laid on PDF pages (platform/pdf_pages.h) in a
//     new file beside it, numbered from 1 (reports.pdf gives reports-1.pdf, reports-2.pdf, ...),
//     never one that is there already;
//   - not set: `lp -s` when lp is on the PATH, with the page geometry of a line printer and the
//     text made fit for the CUPS text filter (lp_text below), else the file prn.txt in the home
//     directory.
// A started command writes its output and errors to prn.log in the home directory, never over
// the screen. Every failure (a target that cannot be opened, a command that cannot start, a
// short write, a reader that has gone, a target that takes no bytes for the printer wait, a
// command that ends badly) goes to the fault handler as a printer fault: retry repeats the
// failed step, ignore drops it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include <sys/types.h>

struct printer_target {
    enum class kind { file, command, lp, pdf };
    kind how = kind::file;
    std::string where;  // the file, or the shell command
};

// Where a job started now goes.
printer_target current_printer_target();

// The paper a job is meant for: sheets of `lines` lines at 6 lines per inch, an envelope, or
// label stock of `lines` lines a label. Only a PDF is laid out by it; a printer has its paper.
struct printer_paper {
    enum class kind { sheet, envelope, label };
    kind what = kind::sheet;
    int lines = 66;
};

// The CUPS text filter reads UTF-8 only and takes the CR of a "LF CR" pair (a text's "\n\r")
// for one more line: code page 437 becomes UTF-8 and that CR is dropped. Form feeds and the CR
// the stream puts before each LF stay.
class lp_text {
public:
    std::string convert(std::string_view cp437);

private:
    bool after_line_feed_ = false;
    bool held_carriage_return_ = false;
};

// How long the printer may take no bytes, or a command may take to end after its last byte,
// before it counts as a fault (30 seconds unless a test shortens it).
void set_printer_wait(int milliseconds);

class printer_stream {
public:
    printer_stream();
    ~printer_stream();
    printer_stream(const printer_stream&) = delete;
    printer_stream& operator=(const printer_stream&) = delete;

    // Starts a job with the carriage return of the old stream's open. Nothing reaches the
    // target before the first line feed.
    void open(const printer_paper& paper = {});
    bool is_open() const { return open_; }
    // True when each job comes out on sheets of its own (lp, a command, a PDF), so that it
    // starts at the top of a sheet; false for a file or a device, one continuous paper on which
    // each job goes on where the last one stopped.
    bool starts_on_fresh_sheet() const { return target_.how != printer_target::kind::file; }
    void write(std::string_view text);
    void put(int ch);
    int printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Hands the rest and ends the job. A command that fails only now (it exits with a status
    // other than 0) is a fault here: retry sends the job's whole text again to a new command.
    void close();
    // Ends a job at once, sending nothing more; a command still running is ended.
    void reset();

private:
    int lines_a_write() const;
    void hand(std::string_view line);
    int send(std::string_view bytes, std::size_t& done, int wait_ms);
    int write_out(std::string_view bytes, std::size_t& done, int wait_ms);
    int start_job();
    int start_pdf();
    void drop_job();
    void finish_job();
    void finish_pdf();
    bool to_command() const
    {
        return target_.how == printer_target::kind::command ||
               target_.how == printer_target::kind::lp;
    }

    bool open_ = false;
    bool given_up_ = false;  // the user gave up the job's last line: its end asks nothing more
    printer_target target_;
    printer_paper paper_;
    lp_text converter_;
    std::string pending_;  // the lines being written, up to the line feed that hands them on
    int pending_lines_ = 0;  // whole lines in pending_
    std::string sent_;     // what the job's command has been given, for a new command
    int fd_ = -1;          // the file, or the command's standard input
    pid_t pid_ = -1;       // the command
    std::unique_ptr<class pdf_pages> pdf_;  // the pages of a PDF job, written out at its end
    std::string pdf_path_;                  // the job's own PDF file
};

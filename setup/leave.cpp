/*
 * Puts the questions at the end of a setup run in pop-up windows and turns the answers into a
 * save, an exit or a return to the menu. The questions about saving and abandoning leave their
 * windows open for leave_setup to clear; the other windows here clear themselves, so openings and
 * clear_pop calls must stay paired. A save reports through a save_failure: a null file means it
 * worked, otherwise its fields decide what is shown and whether the program ends.
 */
#include "setup/leave.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>

#include "core/text.h"
#include "platform/console.h"
#include "platform/files.h"
#include "pop/pop.h"
#include "setup/program_files.h"
#include "setup/state.h"

namespace {
// Folds case so that callers need to test for 'y' alone; whatever else is pressed counts as no.
int read_lower_key()
{
    int key;
    read_scan(key);
    return std::tolower(key);
}

bool ask_to_save()
{
    pop_up(20, 9, 40, 8, 7, 14, 2);
    set_attr(0x77);
    putch(' ');
    set_text_color(15);
    cputs("\n  About to exit setup.  Do you wish ");
    cputs("\n\r   to save the current configuration?");
    cputs("\n\r   If you do not, any changes will be");
    cputs("\n\r   lost...");
    set_text_color(0);
    cputs("\n\n\r        Save configuration? (Y/N)");
    gotoxy(1, 1);
    return read_lower_key() == 'y';
}

bool confirm_abandon()
{
    pop_up(28, 10, 24, 6, 4, 12, 1);
    set_attr(0x44);
    putch(' ');
    set_text_color(15);
    cputs("\nAre you sure you want");
    cputs("\n\r to exit setup without");
    cputs("\n\r saving the current");
    cputs("\n\r configuration? (Y/N)");
    gotoxy(1, 1);
    return read_lower_key() == 'y';
}

// Why a program file could not be written, as the user would put it.
const char* failure_reason(int error)
{
    // not_a_plain_file shares this switch with the errno values, so it must differ from each of
    // them or the cases will not compile.
    switch (error) {
    case EACCES:
    case EPERM: return "You may not write to it or its directory.";
    case EROFS: return "Its disk is write-protected.";
    case ENOENT:
    case ENOTDIR: return "It or its directory is gone.";
    case ENOSPC:
    case EDQUOT: return "The disk is full.";
    case not_a_plain_file: return "It is a device, a pipe or a folder.";
    default: return std::strerror(error);
    }
}

// The program file as the user knows it: in capitals, like the other messages name them.
void put_upper(const char* name)
{
    // The cast matters where char is signed: toupper takes only unsigned char values and EOF, and
    // a letter above 127 would arrive negative.
    for (; *name != '\0'; ++name)
        putch(std::toupper(static_cast<unsigned char>(*name)));
}

// Another program changed a setting since setup read it: Y writes the user's value over it.
bool ask_to_overwrite(const char* setting)
{
    pop_up(18, 9, 44, 7, 4, 12, 1);
    set_attr(0x44);
    putch(' ');
    set_text_color(15);
    cputs("\n Another program changed this setting");
    // The text before the name takes 22 characters and the name at most 20, which holds the line
    // to 42.
    cprintf("\n\r since setup started: %.20s", setting);
    cputs("\n\r Yours overwrites it, or theirs is kept.");
    set_text_color(14);
    cputs("\n\n\r      Overwrite with yours? (Y/N)");
    gotoxy(1, 1);
    const bool overwrite = read_lower_key() == 'y';
    // Takes down only this window; the save question that leave_setup opened still lies beneath
    // it.
    clear_pop();
    return overwrite;
}

// The program ends after Abort: what failed goes on standard output, as the other closing
// messages do, with the copies already removed.
[[noreturn]] void end_after_abort(const save_failure& failure)
{
    std::string text = "Couldn't save the configuration: ";
    text += upper(failure.file);
    text += " could not be written.\n";
    text += failure_reason(failure.error);
    text += "\nNeither program file was changed.\n\n";
    close_windows_and_end(1, text.c_str());
}

void show_save_failure(const save_failure& failure)
{
    pop_up(16, 9, 48, 7, 4, 12, 1);
    set_attr(0x44);
    putch(' ');
    set_text_color(15);
    gotoxy(1, 2);
    cputs(" Couldn't save the configuration:");
    gotoxy(1, 3);
    putch(' ');
    put_upper(failure.file);
    cputs(" could not be written.");
    set_text_color(14);
    gotoxy(1, 4);
    // The fixed reasons fit in 46 characters (the one for EACCES has 41), so the limit is there
    // for strerror texts, whose length is not known here.
    cprintf(" %.46s", failure_reason(failure.error));
    set_text_color(15);
    gotoxy(1, 5);
    cputs(" Neither program file was changed.");
    gotoxy(1, 7);
    cputs(" Press a key to return to the menu...");
    gotoxy(1, 1);
    int key;
    read_scan(key);
    clear_pop();
}
}  // namespace

void tell_of_interrupted_save(const save_recovery& found)
{
    pop_up(18, 9, 44, 7, 7, 14, 2);
    set_attr(0x77);
    putch(' ');
    set_text_color(0);
    cputs("\n A save of the settings was cut short.");
    set_text_color(15);
    // Unfinished work outranks finished: with 1 unfinished and 2 finished the user is told it
    // could not be completed. With both at 0 the message is that the save was taken back, so call
    // this only when an interrupted save was found.
    if (found.unfinished > 0)
        cputs("\n\r It could not be completed; see the\n\r program directory's .qm- files.");
    else if (found.finished > 0)
        cputs("\n\r It has been completed: both program\n\r files hold the saved settings.");
    else
        cputs("\n\r It has been taken back: both program\n\r files hold the settings before it.");
    set_text_color(0);
    cputs("\n\n\r    Press a key to go on...");
    gotoxy(1, 1);
    int key;
    read_scan(key);
    clear_pop();
}

void leave_setup()
{
    if (ask_to_save()) {
        save_config = 1;
        save_failure failure = write_values(ask_to_overwrite);
        // This test has to come before the one for aborted, because end_after_abort and
        // show_save_failure both use file as a string.
        if (failure.file == nullptr)
            close_windows_and_end(
                0, "You may now run Quillmar and any new options should be installed.\n\n");
        if (failure.aborted)
            end_after_abort(failure);
        save_config = 0;
        // Removes the save question, so that the menu is uncovered once show_save_failure has
        // cleared its own window.
        clear_pop();
        show_save_failure(failure);
        return;
    }
    clear_pop();
    if (confirm_abandon()) {
        save_config = 0;
        close_windows_and_end(0, "Setup aborted.  No changes were saved to Quillmar.\n\n");
    }
    // The save question went before confirm_abandon opened, so this second call removes the
    // abandon window.
    clear_pop();
}

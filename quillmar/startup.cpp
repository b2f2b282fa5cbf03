/*
 * Takes the run from the title window to the main menu and ends it. The family name and the
 * password digest are read from the settings block first; then come the title, the fault handler,
 * the settling of interrupted saves, the opening of the family and, if switched on, the password.
 * Notices about settings, saves and the family are held back until the password has been accepted
 * and the title window is closed. Esc at the password, three wrong tries or a family in use end
 * the program before the menu.
 */
#include "quillmar/startup.h"

#include <cstring>
#include <string>

#include "core/password.h"
#include "core/program_file.h"
#include "core/settings_slots.h"
#include "core/text.h"
#include "platform/console.h"
#include "platform/fault.h"
#include "platform/files.h"
#include "platform/programs.h"
#include "pop/error_handler.h"
#include "pop/pop.h"
#include "pop/status.h"
#include "quillmar/forms/family_notice.h"
#include "quillmar/help.h"
#include "quillmar/help_pages.h"
#include "quillmar/menu.h"
#include "quillmar/state.h"
#include "quillmar/store/family_files.h"

namespace {
void show_title()
{
    pop_up(27, 9, 25, 8, 7, 14, 2);
    set_text_color(0);
    cputs("\n   Q u i l l m a r (tm)\n\r");
    set_attr(112);
    cputs("     Contact Manager\n\n\r");
    set_text_color(15);
    cputs("        ver. 1.02\n\n\r");
    gotoxy(1, 1);
    set_attr(119);
    putch(' ');
}

void wait_for_any_key()
{
    status(1, 7, "                            @0@Press a key to proceed.");
    hide();
    int key;
    read_scan(key);
}

void copy_return_address()
{
    loaded_settings block = quillmar_block();
    block.copy(qm_slot::user_name, user_name, sizeof user_name);
    block.copy(qm_slot::user_street, user_street, sizeof user_street);
    block.copy(qm_slot::user_city, user_city, sizeof user_city);
    block.copy(qm_slot::user_state, user_state, sizeof user_state);
    block.copy(qm_slot::user_zip, user_zip, sizeof user_zip);
}

// Opens no window of its own but redraws the title's, so the one clear_pop() in quillmar_main()
// closes both.
void draw_password_screen()
{
    set_attr(112);
    clrscr();
    putch(' ');
    set_text_color(0);
    cputs("SECURITY CHECK -\n\r");
    set_text_color(14);
    for (int i = 0; i < 25; ++i)
        putch(0xC4);
    set_text_color(15);
    cputs("\n   Enter password now.");
    help_scr = help_pages::password;
    // "Press a key to proceed." would still stand here, wrongly: a password and Enter are asked.
    status(1, 7, " @0@Type the password, then @4@Enter@0@.    @4@Esc @1@Quit");
    status(73, 7, "@4@F1 @1@Help");
}

void clear_input_line()
{
    gotoxy(4, 7);
    set_attr(119);
    for (int i = 0; i < 25; ++i)
        putch(' ');
    set_attr(0x74);
    gotoxy(4, 7);
}

// One try: true when the typed text's digest is the stored one.
bool password_try()
{
    // The digest is made from a buffer padded with blanks, so unused places must be blank for the
    // same password to give the same digest. Backspace therefore puts a blank back.
    char typed[password_length + 1];
    std::memset(typed, ' ', password_length);
    typed[password_length] = '\0';
    clear_input_line();
    int count = 0;
    // A password of full length ends the loop by itself, without Enter.
    while (count < password_length) {
        int key;
        int scan_code = read_scan(key);
        if (key == 0) {
            // 59 is the scan code of F1; other keys without a character are ignored.
            if (scan_code == 59)
                help();
        } else if (key == 13) {
            break;
        } else if (key == 27) {
            end_run(0);
        } else if (key == 8) {
            if (count > 0) {
                // `count` is lowered first: with 3 characters typed, typed[2] is blanked and the
                // cursor goes to column 6, over the last star.
                typed[--count] = ' ';
                gotoxy(4 + count, 7);
                set_attr(119);
                putch(' ');
                gotoxy(4 + count, 7);
                set_attr(0x74);
            }
        } else {
            typed[count++] = static_cast<char>(key);
            putch('*');
        }
    }
    unsigned char digest[password_digest_length];
    password_digest(typed, digest);
    std::memset(typed, 0, sizeof typed);
    // Compared as bytes of fixed length, because a digest may contain a zero, at which a string
    // comparison would stop.
    return std::memcmp(digest, password, password_digest_length) == 0;
}
}  // namespace

void end_run(int status_code) { close_windows_and_end(status_code); }

void family_in_use_stop()
{
    const std::string text = "ERROR!  The data file " + family_label(family) +
                             " is in use by another copy of Quillmar.\n\n";
    close_windows_and_end(1, text.c_str());
}

// quillmar_main() has already taken the family name with copy_valid(), before a window was open.
// This later pass reads the settings again only to tell the user.
void show_settings_notices()
{
    struct checked {
        int id;
        const char* label;  // as setup names the setting
    };
    constexpr checked settings[] = {{qm_slot::prog_dir, "Working Directory"},
                                    {qm_slot::data_dir, "Data Directory"},
                                    {qm_slot::family, "Default Data File"}};
    loaded_settings block = quillmar_block();
    for (const checked& setting : settings) {
        char value[64];
        if (block.copy_valid(setting.id, value, sizeof value))
            continue;
        value[find_end(value)] = '\0';  // the shipped value, which copy_valid gave instead
        const std::string lines[] = {"The " + std::string(setting.label) + " setting is damaged.",
                                     "", "The program uses its shipped value:", value,
                                     "Run setup.exe to set it again."};
        family_notice(lines, 5);
    }
}

// A save of setup's that a kill cut short is completed or taken back before the manager goes on;
// the values it started with are those of its file as it was loaded, so the user hears of it.
void show_save_notice(const save_recovery& found)
{
    if (found.finished + found.taken_back + found.unfinished == 0)
        return;
    // One box covers all the saves found, and the worst outcome chooses the text: with one
    // finished and one unfinished, it says that the save could not be completed.
    const std::string lines[] = {
        "A save of the settings was cut short.", "",
        found.unfinished > 0 ? "It could not be completed: its files"
        : found.finished > 0 ? "It has been completed; the saved"
                             : "It has been taken back; the settings",
        found.unfinished > 0 ? "are left in the program directory."
        : found.finished > 0 ? "settings apply from the next start."
                             : "before it stay as they were.",
    };
    family_notice(lines, 4);
}

// Returns only after a right password. The third wrong one ends the run with status 0, just as Esc
// does.
void get_password()
{
    draw_password_screen();
    for (int attempt = 0; attempt < 3; ++attempt)
        if (password_try())
            return;
    end_run(0);
}

void quillmar_main()
{
    loaded_settings block = quillmar_block();
    block.copy_valid(qm_slot::family, family, sizeof family);
    block.copy(qm_slot::password, password, sizeof password);
    current = 1;

    fillscr(7, 1, 177);
    show_title();
    wait_for_any_key();
    copy_return_address();
    // Opening the family may already write (its data directory, a rename cut short), so faults
    // reach their windows from here on.
    install_fault_handler(dos_error_handler);
    const save_recovery settled = finish_interrupted_saves({own_program_file()});
    family_opening opened = open_family(family);
    // Checked before anything uses the family, so a second copy stops without asking for the
    // password.
    if (!opened.opened)
        family_in_use_stop();
    current = event_current = 1;
    // `password_on` was set by reset_state(); the digest it calls for was copied above.
    if (password_on == 1)
        get_password();
    clear_pop();
    show_settings_notices();
    show_save_notice(settled);
    show_family_notices(opened);
    menu();
    // Keeps the promise never to return, should menu() come back.
    end_run(0);
}

#include "setup/program_files.h"

#include "platform/console.h"
#include "platform/files.h"
#include "platform/termination.h"

void check_exist()
{
    dos_file manager("quillmar.exe", "rb");
    dos_file checker("quilnote.exe", "rb");
    if (manager.is_open() && checker.is_open())
        return;
    set_attr(7);
    clrscr();
    print_closing_message(
        "ERROR!  Couldn't open program files.  Please ensure that all files are\n"
        "        located in the same directory (SETUP.EXE, QUILLMAR.EXE and \n"
        "        QUILNOTE.EXE) and that that directory is the current directory.\n"
        "\n");
    end_program(0);
}

/*
 * Prepares the terminal and shared state before the program proper runs.
 */
#include "platform/terminal.h"
#include "quillmar/startup.h"
#include "quillmar/state.h"

int main()
{
    start_terminal();
    reset_state();
    quillmar_main();
}

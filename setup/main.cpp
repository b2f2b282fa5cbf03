/*
 * Prepares the terminal, empties the working copies, then hands over to the menu.
 */
#include "platform/terminal.h"
#include "setup/menu.h"
#include "setup/state.h"

int main()
{
    start_terminal();
    reset_state();
    setup_main();
}

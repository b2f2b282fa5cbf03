/*
 * Starts line output and clears the state before the checker runs, which never returns.
 */
#include "platform/line_output.h"
#include "quilnote/checker.h"
#include "quilnote/state.h"

int main(int argc, char** argv)
{
    start_line_output();
    reset_state();
    check_events(argc, argv);
}

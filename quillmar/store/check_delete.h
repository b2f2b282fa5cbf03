// The Y/N window every deletion asks through.
#pragma once

// Opens the window and reads one key: 1 for Y or y, 0 for anything else. The window stays open
// for the caller to close with clear_pop once the deletion is done.
int check_delete();

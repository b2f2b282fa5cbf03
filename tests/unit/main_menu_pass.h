// The main menu's pass over the family files as the menu makes it: the files refreshed, then the
// screen drawn, which puts the new backup in its place.
#pragma once

#include "platform/files.h"
#include "quillmar/store/family_files.h"

inline void main_menu_pass()
{
    refresh_family_files();
    dos_screen_drawn();
}

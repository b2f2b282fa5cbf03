// Where each help page stands in quillmar.hlp. The viewer seeks to offset - 1 and expects the
// page marker there; the build lays every page at these offsets.
#pragma once

struct help_entry {
    int help_scr;
    long offset;
};

inline constexpr help_entry help_table[] = {
    {1, 1},      {2, 27041},  {3, 2409},   {4, 7266},   {5, 7867},   {6, 9179},
    {7, 6597},   {8, 6930},   {9, 28190},  {10, 6930},  {11, 8813},  {12, 25920},
    {13, 1068},  {14, 4958},  {15, 6061},  {16, 6308},  {17, 9179},  {20, 8115},
    {21, 2409},  {22, 8279},  {23, 8545},  {24, 9531},  {26, 10534}, {27, 10999},
    {28, 21408}, {29, 21615}, {31, 21832}, {33, 23776}, {34, 22049}, {35, 22459},
    {36, 29400},  // find (Alt-F), past the pages above, so none of them moved
};

// The introduction's nine pages, in reading order.
inline constexpr long intro_offsets[9] = {11309, 12129, 13346, 14310, 15280,
                                          16584, 17787, 18980, 20196};

// Numbers without an entry (30 and 32 among them) show the main menu's page.
constexpr long help_offset(int help_scr)
{
    for (const help_entry& entry : help_table)
        if (entry.help_scr == help_scr)
            return entry.offset;
    return 1;
}

// Where each help page stands in quillmar.hlp. The viewer seeks to offset - 1 and expects the
// page marker there; the build lays every page at these offsets.
#pragma once

#include "quillmar/help_pages.h"

struct help_entry {
    int help_scr;
    long offset;
};

inline constexpr help_entry help_table[] = {
    {help_pages::main_menu, 1},
    {help_pages::event_list, 27041},
    {help_pages::events_none, 2409},
    {help_pages::call_contact, 7266},
    {help_pages::view_contact, 7867},
    {help_pages::event_pick_list, 9179},
    {help_pages::event_company, 6597},
    {help_pages::event_form, 6930},
    {help_pages::todays_events, 28190},
    {help_pages::new_event_form, 6930},
    {help_pages::next_date_event, 8813},
    {help_pages::contact_browser, 25920},
    {help_pages::contacts_none, 1068},
    {help_pages::contact_form, 4958},
    {help_pages::date_entry, 6061},
    {help_pages::phone_entry, 6308},
    {help_pages::pick_list, 9179},
    {help_pages::not_in_database, 8115},
    {help_pages::todays_events_none, 2409},
    {help_pages::nothing_today, 8279},
    {help_pages::company_refused, 8545},
    {help_pages::print_menu, 9531},
    {help_pages::sheet_fields, 10534},
    {help_pages::sheet_range, 10999},
    {help_pages::labels_mode, 21408},
    {help_pages::labels_layout, 21615},
    {help_pages::password, 21832},
    {help_pages::other_options, 23776},
    {help_pages::family_select, 22049},
    {help_pages::family_delete, 22459},
    {help_pages::find, 29400},  // find (Alt-F), past the pages above, so none of them moved
};

// The introduction's nine pages, in reading order.
inline constexpr long intro_offsets[9] = {11309, 12129, 13346, 14310, 15280,
                                          16584, 17787, 18980, 20196};

// Numbers without an entry (help_pages::event_reports and print_another_group among them) show the
// main menu's page.
constexpr long help_offset(int help_scr)
{
    for (const help_entry& entry : help_table)
        if (entry.help_scr == help_scr)
            return entry.offset;
    return 1;
}

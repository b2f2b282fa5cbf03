/*
 * Ends every text field of both record types in place, at literal indexes that must follow the
 * array sizes in records.h.
 */
#include "core/records.h"

void terminate_strings(profile& rec)
{
    rec.company[49] = rec.street[49] = rec.city[21] = rec.state[2] = rec.zip[10] = '\0';
    rec.phone[14] = rec.contact[49] = rec.direct[14] = rec.fax[14] = '\0';
    rec.initial[12] = rec.written[12] = rec.next[12] = rec.last[12] = rec.notes[147] = '\0';
}

void terminate_strings(e& rec) { rec.date[12] = rec.company[49] = rec.comment[58] = '\0'; }

// Print menu entry 1: every company of the family, one a line, with its next date when it has
// one.
#pragma once

void print_list();

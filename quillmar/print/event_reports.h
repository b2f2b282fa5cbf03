// Print menu entries 3 and 4: the events between two dates, and the events that are due (today
// or earlier), each as a block of two lines and a blank one.
#pragma once

void print_events();
void print_todays_events();

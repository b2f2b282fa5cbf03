// Print menu entry 5: mailing labels on continuous stock, after a test label that is printed
// again until the user says it lined up.
#pragma once

void print_labels();

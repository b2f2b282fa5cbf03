// The introduction: a tour of the program in nine pages of the help file.
#pragma once

// Shows page 1, then Space the next page and 1 to 9 that page, each drawn over the ones before,
// until Esc, or any of those keys on page 9. Afterwards the screen, the status line, the text
// window, the attribute and the cursor are as they were.
void view_introduction();

/*
 * Turns the result of opening a data family into red boxes shown one after another, each waiting
 * for a key. show_family_notices chooses them from the flags in `opening`, rename_notice words the
 * journal's outcome, and family_notice draws the box. The messages take the current family's name
 * from the global `family`, so it must be set before these calls.
 */
#include "quillmar/forms/family_notice.h"

#include <algorithm>
#include <cctype>

#include "core/text.h"
#include "platform/console.h"
#include "pop/pop.h"
#include "pop/status.h"
#include "quillmar/forms/event_screen.h"
#include "quillmar/state.h"

namespace {
// Wording for one outcome: `head` stands above the old and new names, `tail` below them. The
// foreign outcome is not in the table because its text needs the journal's name and owner.
struct rename_words {
    journal_outcome outcome;
    const char* head;
    const char* tail;
};

constexpr rename_words rename_texts[] = {
    {journal_outcome::finished, "A rename cut short last time has been finished:",
     "The contact's events now carry the new name."},
    {journal_outcome::dropped, "A rename cut short last time has been dropped:",
     "The contact and its events keep the old name."},
    {journal_outcome::unproven, "A rename cut short last time was left alone:",
     "The contacts changed since; events keep their names."},
    {journal_outcome::failed, "A rename cut short last time could not be settled:",
     "It is tried again when the family is next opened."},
};

void rename_notice(const journal_result& journal)
{
    if (journal.outcome == journal_outcome::foreign) {
        const std::string lines[] = {
            "The rename journal " + family_label(family) + ".JNL belongs to " + journal.owner + ":",
            "it is left alone, and the family is opened read-only."};
        family_notice(lines, 2);
        return;
    }
    // Starts from the "could not be settled" entry, so an outcome missing from the table is
    // reported as a failure. The index relies on that entry staying fourth.
    const rename_words* words = &rename_texts[3];
    for (const rename_words& candidate : rename_texts)
        if (candidate.outcome == journal.outcome)
            words = &candidate;
    const std::string lines[] = {words->head, "", "From: " + journal.old_name,
                                 "  To: " + journal.new_name, words->tail};
    family_notice(lines, 5);
}
}  // namespace

std::string family_label(const char* name)
{
    std::string label(name, static_cast<std::size_t>(find_end(name)));
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // letters above 127 can be where char is signed.
    for (char& ch : label)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return label;
}

// Saves and restores the status line itself, so callers need not. Lines start in column 2, which
// leaves a blank on either side.
void family_notice(const std::string* lines, int count)
{
    int wide = 0;
    for (int k = 0; k < count; ++k)
        wide = std::max(wide, static_cast<int>(lines[k].size()));
    // The limit keeps the box on the screen: a longest line of 60 characters gives a width of 58,
    // a left edge of 41 - 29 = 12 and lines cut to 56.
    wide = std::min(wide + 2, 58);
    store_status();
    status(1, 7, "@0@                            Press a key to continue");
    status(73, 7, "@4@F1 @1@Help");
    pop_up(41 - wide / 2, 12 - count / 2, wide, count, 4, 12, 1);
    set_text_color(15);
    for (int k = 0; k < count; ++k) {
        gotoxy(2, k + 1);
        cputs(lines[k].substr(0, static_cast<std::size_t>(wide - 2)).c_str());
    }
    hide();
    int key;
    read_answer(key);
    clear_pop();
    replace_status();
}

void show_family_notices(const family_opening& opening)
{
    const std::string name = family_label(family);
    // A lock file with another owner comes first and excludes the general read-only notice, so the
    // user is told only once that the family is read-only. The drive and journal notices are
    // independent and may follow either.
    if (!opening.lock_owner.empty()) {
        const std::string lines[] = {
            "The lock file " + name + ".LCK belongs to " + opening.lock_owner + ":",
            "it is left alone, and the family is opened read-only."};
        family_notice(lines, 2);
    } else if (opening.read_only) {
        const std::string lines[] = {
            opening.lock_unusable ? "The lock file of the data file " + name + " cannot be used:"
                                  : "The data file " + name + " is read-only for you:",
            "it can be looked at, but nothing in it can be changed."};
        family_notice(lines, 2);
    }
    if (opening.no_locks && told_no_locks == 0) {  // once a run is enough
        told_no_locks = 1;
        const std::string lines[] = {"The drive of the data file " + name + " cannot lock it:",
                                     "do not run a second copy of Quillmar on it."};
        family_notice(lines, 2);
    }
    if (opening.journal.outcome != journal_outcome::none)
        rename_notice(opening.journal);
}

// `name` is the family that was refused; the global `family` must still be the one that stays
// open.
void show_family_in_use(const char* name)
{
    const std::string lines[] = {
        "The data file " + family_label(name) + " is in use by another copy",
        "of Quillmar. You stay on " + family_label(family) + "."};
    family_notice(lines, 2);
}

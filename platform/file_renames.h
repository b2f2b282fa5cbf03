// Renames that replace a file, and the release of what they replaced: a replaced file is held
// open until the screen is drawn, with the other work that need not keep the screen waiting.
#pragma once

#include <functional>
#include <string>

// Work that need not keep the screen waiting, in steps that run in the order given once the
// screen is next drawn. `slow` is the part that may keep the disk busy (a flush, letting a large
// file go): it runs on a helper thread, so it must touch nothing but what it was given, and it
// returns 0 or an errno. `then` runs afterwards on the screen's thread with that result; it may
// open a fault window.
void dos_when_drawn(std::function<int()> slow, std::function<void(int error)> then = {});

// Pushes what was written to open file `fd` to the disk, asking no one about a fault (for a slow
// part, whose caller asks on the screen's thread): 0 or the errno.
int dos_flush_unasked(int fd);

// The console calls this once the screen is drawn, before it waits for a key: the steps given to
// dos_when_drawn run, then the files that renames replaced are let go. A replaced file is held
// open until then, so the system does not free its cached pages (a cost that grows with the
// file) inside the rename but here. When `key_typed` says a key waits, the steps left wait for
// the next call (a slow part already started goes on meanwhile), so the key is served first;
// without it, everything runs to its end. A call made from inside a step (its fault window
// waiting for a key) does nothing. True when a step's screen-thread part ran (it may have opened
// and closed a window: the screen is to be shown again).
bool dos_screen_drawn(const std::function<bool()>& key_typed = {});
// Whether steps given to dos_when_drawn are still to run (a key came first).
bool dos_drawn_work_left();

// Gives `from` the name `to` in one step, replacing any file of that name (a symlink there is
// replaced, not followed), and makes the new name last on the disk: at every moment `to` is
// either the old file or the whole new one.
bool dos_replace(const std::string& from, const std::string& to);
// dos_replace for a rename made after the screen is drawn: the directory's flush, which nothing on
// the screen waits for, is a further step of that work (dos_when_drawn).
bool dos_replace_when_drawn(const std::string& from, const std::string& to);
// The same rename without waiting for the disk: a crash may leave the old file at `to`. (ext4
// and btrfs write a file's data out before a rename over another file is committed, so there
// it is the old file or the whole new one; elsewhere flush `from` first if that matters.)
bool dos_rename(const std::string& from, const std::string& to);
// Flushes the directory that holds `dos_path` to the disk, so that its names as they stand now
// (a new file, one removed) survive a power cut.
bool dos_sync_dir_of(const std::string& dos_path);
// Gives the file `from` the further name `to`, which must not exist yet (errno EEXIST when it
// does); both names then lead to the same file.
bool dos_link(const std::string& from, const std::string& to);

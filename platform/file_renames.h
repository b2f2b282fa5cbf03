// Renames that replace a file, and the release of what they replaced: a replaced file is held
// open until the screen is drawn, with the other work that need not keep the screen waiting.
#pragma once

#include <functional>
#include <string>

// Work that need not keep the screen waiting: it runs, in the order given, at the next
// dos_screen_drawn.
void dos_when_drawn(std::function<void()> work);

// The console calls this once the screen is drawn, before it waits for a key: the work given to
// dos_when_drawn runs, then the files that renames replaced are let go. A replaced file is held
// open until then, so the system does not free its cached pages (a cost that grows with the
// file) inside the rename but here.
void dos_screen_drawn();

// Gives `from` the name `to` in one step, replacing any file of that name (a symlink there is
// replaced, not followed), and makes the new name last on the disk: at every moment `to` is
// either the old file or the whole new one.
bool dos_replace(const std::string& from, const std::string& to);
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

// What a crash at any moment would find on the disk depends on the order of two calls: the
// flush (fsync) that puts a file's bytes, or a directory's names, on the disk, and the rename
// that gives a file its name. Neither shows in the files afterwards, so the test executables
// that include this keep a log of both: their own fsync and rename stand in front of the C
// library's, note each call that succeeds while a log is kept, and hand it on.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

struct disk_step {
    enum kind { flush, rename } what;
    std::filesystem::path path;  // what was flushed, or the name a rename took away
    std::filesystem::path to;    // the name a rename gave
};

// Keeps the log for as long as it lives (one at a time).
class disk_steps {
public:
    disk_steps();
    ~disk_steps();
    disk_steps(const disk_steps&) = delete;
    disk_steps& operator=(const disk_steps&) = delete;

    const std::vector<disk_step>& log() const;

    // How the file at `target` came there, as the log tells it: "flushed, renamed, directory
    // flushed" when its bytes were flushed under their own name before the rename that gave
    // them `target`, and the directory holding `target` was flushed after that rename. A step
    // that is missing is missing from the text ("renamed, directory flushed": published
    // unflushed); "not renamed" when no rename gave the name.
    std::string replacement_of(const std::filesystem::path& target) const;

    // Where in the log the last rename that gave `target` a file stands; log().size() when
    // none did.
    std::size_t rename_to(const std::filesystem::path& target) const;
    // Whether the file under the name `path` was flushed before step `at`, since that name was
    // last renamed away.
    bool flushed_before(const std::filesystem::path& path, std::size_t at) const;
};

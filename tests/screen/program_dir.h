// A program directory for setup: copies of the built program files in a directory of their own,
// made the current directory while a test runs. Tests that use it are given the built files'
// paths as QUILLMAR_EXE_PATH and QUILNOTE_EXE_PATH.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// A program directory of its own, made the current directory: copies of the built quillmar.exe
// and quilnote.exe, executable as installed.
class program_dir {
public:
    program_dir()
    {
        char pattern[] = "/tmp/quillmar-setup-XXXXXX";
        root_ = mkdtemp(pattern);
        for (const char* name : {"quillmar.exe", "quilnote.exe"}) {
            std::filesystem::copy_file(built(name), root_ / name);
            std::filesystem::permissions(root_ / name, std::filesystem::perms(0755));
        }
        before_ = std::filesystem::current_path();
        std::filesystem::current_path(root_);
    }
    ~program_dir()
    {
        std::filesystem::current_path(before_);
        std::error_code ignored;
        std::filesystem::permissions(root_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(root_, ignored);
    }
    program_dir(const program_dir&) = delete;
    program_dir& operator=(const program_dir&) = delete;

    static std::filesystem::path built(const std::string& name)
    {
        return name == "quillmar.exe" ? QUILLMAR_EXE_PATH : QUILNOTE_EXE_PATH;
    }
    std::filesystem::path path(const std::string& name) const { return root_ / name; }
    std::string read(const std::string& name) const
    {
        std::ifstream in(path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    // The names in the directory, so that a copy left behind shows.
    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(root_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::filesystem::path root_, before_;
};

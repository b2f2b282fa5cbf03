// The source tree held to its layers: every #include "..." of a source folder points into its own
// layer or one that the table below lets it use, so arrows run down only and never from one
// program into another. Reads the tree at QUILLMAR_SOURCE_DIR.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {
// The contact manager's state and help viewer: the base that every folder of the manager uses.
const std::set<std::string> manager_base_files = {
    "quillmar/state.h",  "quillmar/state.cpp",    "quillmar/help.h",
    "quillmar/help.cpp", "quillmar/help_table.h", "quillmar/help_pages.h",
};
constexpr const char* manager_base = "quillmar (state, help)";
constexpr const char* manager_top = "quillmar";  // main, start-up, menu: the top of the program

// Each layer (a folder, or the manager's base files) and the layers it may include besides
// itself. Folders that do not exist yet are held to their row as soon as they do.
const std::map<std::string, std::set<std::string>>& layers()
{
    const std::set<std::string> shared = {"platform", "pop", "core", "fields"};
    auto with = [&](std::set<std::string> more) {
        more.insert(shared.begin(), shared.end());
        more.insert(manager_base);
        return more;
    };
    static const std::map<std::string, std::set<std::string>> table = {
        {"platform", {}},
        {"pop", {"platform"}},
        {"core", {"platform"}},
        {"fields", {"pop", "core", "platform"}},
        {manager_base, shared},
        {"quillmar/store", with({})},
        {"quillmar/fields", with({"quillmar/store"})},
        {"quillmar/forms", with({"quillmar/store", "quillmar/fields"})},
        // Printing stands below the screens: the browser and both event lists print an
        // envelope with Alt-P, and no report opens a screen.
        {"quillmar/print", with({"quillmar/store", "quillmar/fields", "quillmar/forms"})},
        {"quillmar/screens",
         with({"quillmar/store", "quillmar/fields", "quillmar/forms", "quillmar/print"})},
        {"quillmar/families",
         with({"quillmar/store", "quillmar/fields", "quillmar/forms", "quillmar/screens"})},
        {manager_top, with({"quillmar/store", "quillmar/fields", "quillmar/forms",
                            "quillmar/screens", "quillmar/print", "quillmar/families"})},
        {"setup", shared},
        {"quilnote", shared},
        {"quilport", shared},
        {"tools", {"core", "platform"}},
    };
    return table;
}

// Top folders that are no layer: they may use everything.
const std::set<std::string> free_folders = {"tests", "bench"};

// The layer of a file given relative to the source root; "" when it lies in none.
std::string layer_of(const std::string& path)
{
    if (manager_base_files.count(path))
        return manager_base;
    const std::string folder = fs::path(path).parent_path().generic_string();
    if (folder == "quillmar")
        return manager_top;
    return layers().count(folder) ? folder : "";
}

bool may_include(const std::string& from_layer, const std::string& to_layer)
{
    return from_layer == to_layer || layers().at(from_layer).count(to_layer) > 0;
}

bool is_source(const fs::path& file)
{
    const std::string ext = file.extension().string();
    return ext == ".h" || ext == ".hpp" || ext == ".cpp" || ext == ".cc";
}

// A build tree inside the source tree is no source folder.
bool is_build_tree(const fs::path& dir) { return fs::exists(dir / "CMakeCache.txt"); }

std::vector<fs::path> sources_under(const fs::path& dir)
{
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator();
         ++it) {
        if (it->is_directory() && is_build_tree(it->path()))
            it.disable_recursion_pending();
        else if (it->is_regular_file() && is_source(it->path()))
            files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The quoted include as the tree names it: from the root, as every source writes it, or next
// to the including file. "" when the tree has no such file.
std::string resolve(const fs::path& root, const std::string& from, const std::string& target)
{
    if (fs::exists(root / target))
        return fs::path(target).lexically_normal().generic_string();
    const fs::path beside = fs::path(from).parent_path() / target;
    if (fs::exists(root / beside))
        return beside.lexically_normal().generic_string();
    return "";
}

// Every include of `file` (relative to `root`) that its layer may not use, as "file:line: ...".
std::vector<std::string> wrong_includes(const fs::path& root, const std::string& file)
{
    static const std::regex include_line(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<std::string> wrong;
    const std::string from_layer = layer_of(file);
    if (from_layer.empty())
        return {file + ": the folder is in no layer; add it to the table of include_layers_test"};
    std::ifstream in(root / file);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::smatch match;
        if (!std::regex_search(line, match, include_line))
            continue;
        const std::string where =
            file + ":" + std::to_string(number) + ": \"" + match[1].str() + "\"";
        const std::string target = resolve(root, file, match[1].str());
        if (target.empty()) {
            wrong.push_back(where + " is no file of the source tree");
            continue;
        }
        const std::string to_layer = layer_of(target);
        if (to_layer.empty() || !may_include(from_layer, to_layer))
            wrong.push_back(where + ": " + from_layer + " may not use " +
                            (to_layer.empty() ? target : to_layer));
    }
    return wrong;
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += "\n  " + line;
    return text;
}

TEST(include_layers, the_table_says_which_way_the_arrows_run)
{
    struct row {
        const char* from;  // a file
        const char* to;    // the file it includes
        bool allowed;
    };
    const row rows[] = {
        {"pop/pop.cpp", "platform/console.h", true},
        // The file layer, one concern a file, within platform only.
        {"platform/dos_file.cpp", "platform/dos_path.h", true},
        {"platform/file_renames.cpp", "platform/fault_retry.h", true},
        {"platform/dos_dirs.cpp", "core/record_file.h", false},
        {"core/record_file.cpp", "platform/dos_file.h", true},
        {"pop/pop.cpp", "core/dates.h", false},  // siblings above platform
        {"core/dates.cpp", "pop/pop.h", false},  // nothing in core draws
        {"fields/field_editor.cpp", "quillmar/state.h", false},
        {"setup/entry.cpp", "fields/field_editor.h", true},
        {"setup/entry.cpp", "quillmar/fields/entry.h", false},  // one program into another
        {"quilnote/checker.cpp", "quillmar/state.h", false},
        {"quilnote/checker.cpp", "setup/entry.h", false},
        {"quillmar/store/event_store.cpp", "quillmar/state.h", true},
        {"quillmar/store/event_store.cpp", "quillmar/help.h", true},
        {"quillmar/store/contact_store.cpp", "quillmar/forms/pick_list.h", false},
        {"quillmar/screens/browser.cpp", "quillmar/forms/event_forms.h", true},
        {"quillmar/forms/event_forms.cpp", "quillmar/screens/browser.h", false},
        {"quillmar/screens/browser.cpp", "quillmar/menu.h", false},  // the menu is the top's
        {"quillmar/help.cpp", "quillmar/store/family_files.h", false},
        {"quillmar/print/labels.cpp", "quillmar/screens/browser.h", false},
        {"quillmar/screens/browser.cpp", "quillmar/print/envelope.h", true},
        {"quillmar/print/labels.cpp", "quillmar/families/families.h", false},
        {"quillmar/families/families.cpp", "quillmar/print/print_menu.h", false},
        {"quillmar/menu.cpp", "quillmar/families/families.h", true},
        {"quillmar/startup.cpp", "quillmar/menu.h", true},
        {"tools/settings_check.cpp", "core/settings.h", true},
        {"tools/settings_check.cpp", "quillmar/state.h", false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.from) + " -> " + r.to);
        ASSERT_FALSE(layer_of(r.from).empty());
        ASSERT_FALSE(layer_of(r.to).empty());
        EXPECT_EQ(may_include(layer_of(r.from), layer_of(r.to)), r.allowed);
    }
}

TEST(include_layers, every_include_of_the_source_folders_runs_down)
{
    const fs::path root = QUILLMAR_SOURCE_DIR;
    ASSERT_TRUE(fs::exists(root / "quillmar/state.h")) << root;
    std::vector<std::string> wrong;
    for (const auto& entry : fs::directory_iterator(root)) {
        const std::string top = entry.path().filename().string();
        if (!entry.is_directory() || top.front() == '.' || free_folders.count(top) ||
            is_build_tree(entry.path()))
            continue;
        for (const fs::path& file : sources_under(entry.path())) {
            const std::vector<std::string> found =
                wrong_includes(root, file.lexically_relative(root).generic_string());
            wrong.insert(wrong.end(), found.begin(), found.end());
        }
    }
    EXPECT_TRUE(wrong.empty()) << "includes against the layers:" << joined(wrong);
}
}  // namespace

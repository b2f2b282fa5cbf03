// Permissions mean nothing to root, and the tests run as root on the build machine: checks of
// what an ordinary user may not do run in a child process that has given its rights up (to
// `nobody`), or as the user itself when the tests already run as one.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

// The result of as_ordinary_user: the checks passed, failed, or could not run.
enum class ordinary_run { passed, failed, no_user };

constexpr uid_t nobody_id = 65534;

// Runs `checks` as an ordinary user in a child process; its failures are printed there and make
// the result `failed`.
inline ordinary_run as_ordinary_user(const std::function<void()>& checks)
{
    std::fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
        if (geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(nobody_id) != 0 || setuid(nobody_id) != 0))
            _exit(77);
        checks();
        std::fflush(stdout);
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77)
        return ordinary_run::no_user;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ordinary_run::passed
                                                         : ordinary_run::failed;
}

// Gives a directory tree to the user the checks run as, so that it can make and change files
// there until a test takes that right away again.
inline void hand_over(const std::filesystem::path& root)
{
    if (geteuid() != 0)
        return;
    namespace fs = std::filesystem;
    auto give = [](const fs::path& path) {
        if (chown(path.c_str(), nobody_id, nobody_id) != 0)
            ADD_FAILURE() << "cannot hand over " << path;
    };
    give(root);
    for (const auto& entry : fs::recursive_directory_iterator(root))
        give(entry.path());
}

#define RUN_AS_ORDINARY_USER(...)                                                    \
    do {                                                                             \
        ordinary_run ordinary_result = as_ordinary_user(__VA_ARGS__);                \
        if (ordinary_result == ordinary_run::no_user)                                \
            GTEST_SKIP() << "running as root and cannot become nobody: not checked"; \
        EXPECT_EQ(ordinary_result, ordinary_run::passed)                             \
            << "the checks as an ordinary user failed (see above)";                  \
    } while (false)

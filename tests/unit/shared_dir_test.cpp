// The file layer in a directory that other users may write: a sticky directory of mode 1777 made
// here, another user's names planted in it by a child that drops to `nobody`, and this process
// (root on the build machine) as the user whose files they aim at.
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/fault.h"
#include "platform/files.h"
#include "tests/unit/ordinary_user.h"

namespace fs = std::filesystem;

namespace {
class shared_dir_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/quillmar-shared-XXXXXX";
        root = mkdtemp(pattern);
        chmod(root.c_str(), 0755);
        shared = root / "data";
        fs::create_directory(shared);
        chmod(shared.c_str(), 01777);
        own = root / "home";
        fs::create_directory(own);
        std::ofstream(own / "thesis.txt") << "my thesis";
        install_fault_handler([](int, int, int, int) { return 0; });  // ignore every fault
    }
    void TearDown() override
    {
        install_fault_handler(nullptr);
        fs::remove_all(root);
    }

    static std::string read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path root, shared, own;
};

const char* const every_mode[] = {"rb", "r+b", "wb", "ab", "r", "w"};

TEST_F(shared_dir_test, no_open_takes_a_fifo_socket_directory_or_device_for_a_file)
{
    const fs::path fifo = shared / "contacts.jnl";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
    // Held open at both ends here, so that an open that took the FIFO would not wait on it but
    // succeed, and fail the check instead of hanging it.
    const int both_ends = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(both_ends, 0);
    const fs::path socket_name = shared / "contacts.evn";
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket_name.c_str());
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    fs::create_directory(shared / "contacts.bkc");
    fs::create_symlink("/dev/null", shared / "quillmar.hlp");  // the user's own link to a device
    for (const char* name : {"contacts.jnl", "contacts.evn", "contacts.bkc", "quillmar.hlp"})
        for (const char* mode : every_mode) {
            SCOPED_TRACE(std::string(name) + " " + mode);
            dos_file file((shared / name).string(), mode);
            EXPECT_FALSE(file.is_open());
            EXPECT_EQ(file.error(), not_a_plain_file);
        }
    EXPECT_TRUE(fs::is_fifo(fifo)) << "the name is left as it was";
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    ::close(listener);
    ::close(both_ends);
}

// Another user's link at a family name, aimed at a file of this user's own.
TEST_F(shared_dir_test, another_users_link_is_not_followed_and_the_users_own_is)
{
    const fs::path planted = shared / "contacts.evn";
    const fs::path target = own / "thesis.txt";
    ordinary_run planting =
        as_ordinary_user([&] { ASSERT_EQ(symlink(target.c_str(), planted.c_str()), 0); });
    if (planting == ordinary_run::no_user || geteuid() != 0)
        GTEST_SKIP() << "needs root and nobody: one user's link, the other user's file";
    ASSERT_EQ(planting, ordinary_run::passed);
    for (const char* mode : every_mode) {
        SCOPED_TRACE(mode);
        dos_file file(planted.string(), mode);
        EXPECT_FALSE(file.is_open());
        EXPECT_EQ(file.error(), another_users_link);
        EXPECT_FALSE(file.write("record", 6));
    }
    EXPECT_EQ(read(target), "my thesis");

    const fs::path mine = shared / "contacts.lst";
    fs::create_symlink(target, mine);
    dos_file file(mine.string(), "ab");
    ASSERT_TRUE(file.is_open()) << "a link the user made is followed on purpose";
    EXPECT_TRUE(file.write("!", 1));
    file.close();
    EXPECT_EQ(read(target), "my thesis!");
}

TEST_F(shared_dir_test, an_output_name_that_is_another_users_link_in_a_sticky_directory_is_refused)
{
    const fs::path planted = shared / "export.vcf";
    const fs::path target = own / "thesis.txt";
    const fs::path missing = own / "new.vcf";
    ordinary_run planting = as_ordinary_user([&] {
        ASSERT_EQ(symlink(target.c_str(), planted.c_str()), 0);
        ASSERT_EQ(symlink(missing.c_str(), (shared / "new.vcf").c_str()), 0);
    });
    if (planting == ordinary_run::no_user || geteuid() != 0)
        GTEST_SKIP() << "needs root and nobody: one user's link, the other user's file";
    ASSERT_EQ(planting, ordinary_run::passed);
    for (const char* name : {"export.vcf", "new.vcf"}) {
        SCOPED_TRACE(name);
        const write_target target_of =
            open_write_target((shared / name).string(), write_use::append, false);
        EXPECT_EQ(target_of.fd, -1);
        EXPECT_EQ(target_of.error, EACCES);
    }
    EXPECT_EQ(read(target), "my thesis");
    EXPECT_FALSE(fs::exists(missing)) << "nothing is made through the link";
    // A link of the user's own is followed, as named.
    fs::create_symlink(target, own / "named.vcf");
    const write_target named =
        open_write_target((own / "named.vcf").string(), write_use::append, false);
    EXPECT_GE(named.fd, 0);
    if (named.fd >= 0)
        ::close(named.fd);
}
}  // namespace

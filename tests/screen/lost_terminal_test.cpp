// A fault window that can never be answered: the terminal goes away, or INT, TERM or HUP comes
// while the file change it belongs to holds them back. Either ends the program at once, as the
// window's Abort would, instead of waiting for a key that never comes.
#include <csignal>
#include <filesystem>

#include "platform/fault.h"
#include "platform/termination.h"
#include "pop/error_handler.h"
#include "quillmar/store/contact_store.h"
#include "quillmar/store/family_files.h"
#include "screen_fixture.h"

namespace {
class lost_terminal_test : public screen_test {
protected:
    void SetUp() override
    {
        screen_test::SetUp();
        install_termination_handlers("");
        install_fault_handler(dos_error_handler);
        drive.make_default_layout();
        drive.write("quillmar/data/contacts.dat", std::string(2 * 431, 'a'));
        make_file_names();
        // The data directory vanishes: rebuilding the list file is a disk fault.
        std::filesystem::remove_all(drive.path("quillmar/data"));
    }
    void TearDown() override
    {
        install_fault_handler(nullptr);
        screen_test::TearDown();
    }

    void expect_file_error() const { EXPECT_EQ(text_at(35, 10, 10), "FILE ERROR"); }
};
}  // namespace

TEST_F(lost_terminal_test, a_fault_window_ends_the_program_when_the_terminal_goes_away)
{
    keys.then([this] { expect_file_error(); }).terminal_lost();
    EXPECT_EQ(run([] { list_companies(); }), 1) << "the status of Abort";
    EXPECT_FALSE(keys.keys_left());
}

// The signal waits for the file change, and the change waits for the fault window's key.
TEST_F(lost_terminal_test, a_signal_held_back_by_the_change_ends_it_from_the_fault_window)
{
    struct row {
        int sig;
        int status;
    };
    for (row r :
         {row{SIGTERM, 128 + SIGTERM}, row{SIGHUP, 128 + SIGHUP}, row{SIGINT, 128 + SIGINT}}) {
        SCOPED_TRACE(r.sig);
        keys = headless_backend();
        pop_num = 0;
        keys.then([this, r] {
                expect_file_error();
                raise(r.sig);
            })
            .key('r');
        EXPECT_EQ(run([] { list_companies(); }), r.status);
        EXPECT_TRUE(keys.keys_left()) << "the window went on waiting for its answer";
    }
}

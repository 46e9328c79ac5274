// The Debian package's program, unpacked and started as a user starts an
// installed program: from bin, by someone who may not write its folder.
#include "tests/support/eventually.h"
#include "tests/support/main_window_targets.h"
#include "tests/support/test_display.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <map>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <tuple>
#include <unistd.h>

#include <gtest/gtest.h>

namespace tavrel::test {
namespace {

namespace fs = std::filesystem;

// mkdtemp fills in the XXXXXX in place and creates the folder with owner-only access. An empty
// path signals failure, which SetUp asserts on.
fs::path MakeTempFolder(const char* stem) {
    std::string pattern = (fs::temp_directory_path() / stem).string() + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        return {};
    }
    return pattern;
}

// Every entry below a folder with what a write would change.
using Snapshot = std::map<std::string, std::tuple<int, std::uintmax_t, long long>>;

// Keys each entry by its path relative to root and records its mode, size and modification time in
// nanoseconds. Comparing two snapshots therefore catches an added, removed, re-permissioned or
// rewritten entry. lstat records a symbolic link itself, not its target.
Snapshot Take(const fs::path& root) {
    Snapshot snapshot;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        struct stat st {};
        ::lstat(entry.path().c_str(), &st);
        snapshot[fs::relative(entry.path(), root).string()] = {
            static_cast<int>(st.st_mode), static_cast<std::uintmax_t>(st.st_size),
            static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
    }
    return snapshot;
}

// Returns the given line, counting from 1, with a trailing carriage return removed so CRLF and LF
// files compare alike. A missing file gives an empty string.
std::string ConfigLine(const fs::path& file, int number) {
    std::ifstream in(file, std::ios::binary);
    std::string line;
    for (int i = 0; i < number && std::getline(in, line); ++i) {
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
}

struct Runner {
    const char* name;
    // Run by a user who cannot write the program's folder: another user when
    // the tests run as root, the unpacked tree made read-only otherwise.
    // Without it the program's owner runs it with a folder it could write,
    // which only the installed marker keeps clean.
    bool cannotWriteProgramFolder;
};

// Lets gtest print the parameter by its name instead of its bytes.
void PrintTo(const Runner& r, std::ostream* os) {
    *os << r.name;
}

class InstalledProgram : public ::testing::TestWithParam<Runner> {
  protected:
    // The root is opened for reading and searching by everyone, so that nobody can reach tree and
    // home inside mkdtemp's owner-only folder. The runtime folder gets owner-only access, as
    // XDG_RUNTIME_DIR requires.
    void SetUp() override {
        root_ = MakeTempFolder("tavrel-package");
        ASSERT_FALSE(root_.empty());
        fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read |
                                   fs::perms::others_exec);
        tree_ = root_ / "tree";
        const std::string unpack =
            std::string("dpkg-deb -x '") + TAVREL_PACKAGE_FILE + "' '" + tree_.string() + "'";
        ASSERT_EQ(std::system(unpack.c_str()), 0) << unpack;

        home_ = root_ / "home";
        fs::create_directory(home_);
        fs::create_directory(home_ / "runtime");
        fs::permissions(home_ / "runtime", fs::perms::owner_all);
        // As root, home and its contents are handed to nobody while the tree stays root's.
        // Otherwise the tree loses every write bit.
        if (GetParam().cannotWriteProgramFolder) {
            if (::geteuid() == 0) {
                const passwd* nobody = ::getpwnam("nobody");
                ASSERT_NE(nobody, nullptr) << "no user \"nobody\" to run the program as";
                uid_ = nobody->pw_uid;
                gid_ = nobody->pw_gid;
                for (const auto& entry : fs::recursive_directory_iterator(home_)) {
                    ASSERT_EQ(::chown(entry.path().c_str(), uid_, gid_), 0);
                }
                // The recursive iterator never yields home itself, so home is changed here.
                ASSERT_EQ(::chown(home_.c_str(), uid_, gid_), 0);
                asOtherUser_ = true;
            } else {
                ASSERT_EQ(std::system(("chmod -R a-w '" + tree_.string() + "'").c_str()), 0);
            }
        }
        // The snapshot is taken after every chown and chmod, so only the program's own writes show
        // as differences.
        before_ = Take(tree_);
    }

    // The program is stopped before its display. Write bits are restored because a read-only tree
    // could not be removed, and removal errors are ignored so a failed test still tidies up.
    void TearDown() override {
        if (pid_ > 0) {
            display_->Stop(pid_);
        }
        display_.reset();
        std::system(("chmod -R u+w '" + root_.string() + "'").c_str());
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    // The binary runs under setpriv as the other user, with no extra groups, only in the root run.
    // The wait ends when xdotool finds a visible window of that pid whose name starts with the
    // title, and the first window id found is kept for later commands.
    bool Start() {
        display_ = TestDisplay::Start({.windowManager = true, .trayHost = true});
        if (!display_) {
            return false;
        }
        std::vector<std::string> argv;
        if (asOtherUser_) {
            argv = {"setpriv", "--reuid=" + std::to_string(uid_), "--regid=" + std::to_string(gid_),
                    "--clear-groups", "--"};
        }
        argv.push_back((tree_ / "usr/bin/tavrel-screenshot").string());
        // An empty XDG_CONFIG_HOME is an unset one: the program must find
        // ~/.config by itself.
        pid_ = display_->Spawn(argv, {"HOME=" + home_.string(), "XDG_CONFIG_HOME=",
                                      "XDG_RUNTIME_DIR=" + (home_ / "runtime").string()});
        return pid_ > 0 && Eventually([&] {
                   std::string out;
                   if (display_->Run({"xdotool", "search", "--onlyvisible", "--pid",
                                      std::to_string(pid_), "--name", "^Tavrel Screenshot"},
                                     &out) == 0 &&
                       !out.empty()) {
                       window_ = out.substr(0, out.find('\n'));
                       return true;
                   }
                   return false;
               });
    }

    // Polls waitpid without blocking until the child is reaped. The display forgets the pid so
    // TearDown does not stop it again, and a death by signal reports -1.
    bool Exited(int* status) {
        return Eventually([&] {
            int raw = 0;
            if (::waitpid(pid_, &raw, WNOHANG) != pid_) {
                return false;
            }
            display_->Forget(pid_);
            pid_ = -1;
            *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
            return true;
        });
    }

    // The error_code overload keeps a missing Pictures folder from throwing: the list is simply
    // empty until the program creates it.
    std::vector<fs::path> Pictures() {
        std::vector<fs::path> files;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(home_ / "Pictures", error)) {
            files.push_back(entry.path());
        }
        return files;
    }

    fs::path root_, tree_, home_;
    // These default to the test's own ids. SetUp replaces them only when it switches to nobody, so
    // the ownership check holds in both runs.
    uid_t uid_ = ::geteuid();
    gid_t gid_ = ::getegid();
    bool asOtherUser_ = false;
    Snapshot before_;
    std::unique_ptr<TestDisplay> display_;
    pid_t pid_ = -1;
    std::string window_;
};

TEST_P(InstalledProgram, CapturesIntoPicturesKeepsItsConfigurationWithTheUserAndLeavesItsFolder) {
    ASSERT_TRUE(Start()) << "no window from " << (tree_ / "usr/bin/tavrel-screenshot");
    std::string mapState;
    display_->Run({"xwininfo", "-id", window_}, &mapState);
    EXPECT_NE(mapState.find("Map State: IsViewable"), std::string::npos) << mapState;

    // The standard capture button, as a user clicks it.
    display_->Run({"xdotool", "mousemove", "--window", window_, std::to_string(kCaptureButton.x),
                   std::to_string(kCaptureButton.y), "click", "1"});
    // The name is taken before the picture is written into it.
    const auto written = [&] {
        const auto files = Pictures();
        std::error_code error;
        // Exactly one file means no second name was taken. More than 1000 bytes waits past the
        // moment when the name exists but holds no picture yet.
        return files.size() == 1 && fs::file_size(files[0], error) > 1000;
    };
    ASSERT_TRUE(Eventually(written)) << "no capture in " << (home_ / "Pictures");
    struct stat st {};
    ASSERT_EQ(::stat(Pictures()[0].c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, uid_) << "written by another user than the one running it";

    // The window is closed as a user would close it. The configuration is checked only after this
    // orderly exit with status 0.
    display_->Run({"xdotool", "windowactivate", "--sync", window_, "key", "alt+F4"});
    int status = -1;
    ASSERT_TRUE(Exited(&status));
    EXPECT_EQ(status, 0);

    const fs::path config = home_ / ".config/tavrel-screenshot/config.ini";
    ASSERT_TRUE(fs::exists(config)) << "no configuration in the user's folder";
    EXPECT_EQ(ConfigLine(config, 1), "TVR-V1.7");
    EXPECT_EQ(ConfigLine(config, 2), (home_ / "Pictures").string());

    // The tree must match entry for entry, so neither configuration nor captures may land beside
    // the binary.
    EXPECT_EQ(Take(tree_), before_) << "the program wrote into its installed folder";
}

// Both runners share one test body. The name function turns each Runner's name into the test's
// suffix.
INSTANTIATE_TEST_SUITE_P(Package, InstalledProgram,
                         ::testing::Values(Runner{"UserWhoCannotWriteIt", true},
                                           Runner{"OwnerOfAWritableFolder", false}),
                         [](const ::testing::TestParamInfo<Runner>& param) {
                             return std::string(param.param.name);
                         });

} // namespace
} // namespace tavrel::test

/*
 * Tests WriteFileAtomically and ReadWholeFile on real files in a TestFolder. A write must replace
 * the whole content, and must keep the old permissions or give a new file 0644 under umask 022. It
 * must leave no temporary file, write through links to the file they name, and leave a read-only
 * file untouched while reporting ok with readOnly set. Each failure must give an error naming the
 * target and leave the folder's listing as it was. Contents, Put, Names and Permissions read back
 * what the write left.
 */
#include "ui/file_io.h"

#include "tests/ui/test_folder.h"

#include <algorithm>
#include <csignal>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace tavrel::ui {
namespace {

namespace fs = std::filesystem;

// Binary mode, so CR LF, NUL and high bytes come back unchanged.
std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

void Put(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Sorted, so comparisons do not depend on directory order. A temporary file left behind shows up
// as an extra name.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Masking keeps only the permission bits, so the values compare directly with octal constants.
fs::perms Permissions(const fs::path& path) {
    return fs::status(path).permissions() & fs::perms::mask;
}

TEST(WriteFileAtomicallyTest, NewFileGetsBytesAndUsualPermissions) {
    const test::TestFolder folder;
    // Sets the umask so the expected mode is fixed: 0666 with 022 masked off is 0644. It is
    // restored right after the call, before an ASSERT can return early.
    const mode_t previousMask = ::umask(022);
    const FileStatus status = WriteFileAtomically(folder / "config.ini", "TVR-V1.7\r\n");
    ::umask(previousMask);

    ASSERT_TRUE(status.ok()) << status.error;
    EXPECT_EQ(Contents(folder / "config.ini"), "TVR-V1.7\r\n");
    EXPECT_EQ(Permissions(folder / "config.ini"), static_cast<fs::perms>(0644));
    EXPECT_EQ(Names(folder.path()), std::vector<std::string>{"config.ini"}) << "temporary left";
}

TEST(WriteFileAtomicallyTest, ReplacesWholeFileAndKeepsItsPermissions) {
    const test::TestFolder folder;
    Put(folder / "config.ini", "a much longer old content\r\n");
    // A mode other than the usual one, so keeping it cannot pass by chance.
    fs::permissions(folder / "config.ini", static_cast<fs::perms>(0600));

    const FileStatus status = WriteFileAtomically(folder / "config.ini", "new\r\n");

    ASSERT_TRUE(status.ok()) << status.error;
    EXPECT_EQ(Contents(folder / "config.ini"), "new\r\n");
    EXPECT_EQ(Permissions(folder / "config.ini"), static_cast<fs::perms>(0600));
    EXPECT_EQ(Names(folder.path()), std::vector<std::string>{"config.ini"});
}

// One way for a write to fail, with the setup that causes it.
struct FailureCase {
    const char* what;
    // Prepares the folder and returns the path to write; an empty path skips
    // the case on this machine.
    std::function<fs::path(const fs::path& folder)> prepare;
};

// gtest prints parameters through this, so failures show the case's description.
std::ostream& operator<<(std::ostream& out, const FailureCase& c) {
    return out << c.what;
}

class WriteFileAtomicallyFailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(WriteFileAtomicallyFailureTest, ReportsFailureNamingTheFileAndLeavesNoTrace) {
    const test::TestFolder folder;
    // The setup may create entries. The listing is taken after it, so only what the write leaves
    // behind counts.
    const fs::path target = GetParam().prepare(folder.path());
    if (target.empty()) {
        GTEST_SKIP() << "cannot set up " << GetParam().what << " here";
    }
    const std::vector<std::string> before = Names(folder.path());

    const FileStatus status = WriteFileAtomically(target, "bytes\r\n");

    EXPECT_FALSE(status.ok());
    EXPECT_NE(status.error.find(target.string()), std::string::npos) << status.error;
    EXPECT_EQ(Names(folder.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, WriteFileAtomicallyFailureTest,
    testing::Values(FailureCase{"missing folder",
                                [](const fs::path& folder) { return folder / "gone" / "f"; }},
                    FailureCase{"folder in the way",
                                [](const fs::path& folder) {
                                    // A folder where the file belongs, so the final rename cannot
                                    // replace it.
                                    fs::create_directory(folder / "config.ini");
                                    return folder / "config.ini";
                                }},
                    FailureCase{"link that leads back to itself",
                                [](const fs::path& folder) {
                                    // A link named config.ini that points to config.ini, so
                                    // resolving it loops.
                                    fs::create_symlink("config.ini", folder / "config.ini");
                                    return folder / "config.ini";
                                }},
                    FailureCase{"read-only folder", [](const fs::path& folder) {
                                    Put(folder / "config.ini", "old");
                                    // Removing write permission on the folder stops any temporary
                                    // file from being made there. TestFolder's destructor adds
                                    // owner permissions back so the folder can still be removed.
                                    fs::permissions(folder, static_cast<fs::perms>(0555));
                                    // Root writes anyway; the case says nothing there.
                                    return ::access(folder.c_str(), W_OK) == 0
                                               ? fs::path()
                                               : folder / "config.ini";
                                }}));

// Exceeding the file size limit fails a write part of the way, as a full disk
// does, without needing a full disk.
TEST(WriteFileAtomicallyTest, FailedWriteKeepsOldFileWhole) {
    const test::TestFolder folder;
    Put(folder / "config.ini", "old");

    // Only the soft limit is lowered, to 4 bytes, so the 64-byte write must fail part way. The
    // hard limit is untouched, so the old limit can be set again.
    struct rlimit previousLimit {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previousLimit), 0);
    struct rlimit smallLimit = previousLimit;
    smallLimit.rlim_cur = 4;
    // Ignoring SIGXFSZ makes the oversized write fail with an error instead of killing the
    // process. Both the limit and the handler are restored before any check can return early.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &smallLimit), 0);
    const FileStatus status = WriteFileAtomically(folder / "config.ini", std::string(64, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &previousLimit);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(status.ok());
    EXPECT_NE(status.error.find((folder / "config.ini").string()), std::string::npos)
        << status.error;
    // The old file must still hold its old bytes, not a truncated or partial new content.
    EXPECT_EQ(Contents(folder / "config.ini"), "old");
    EXPECT_EQ(Names(folder.path()), std::vector<std::string>{"config.ini"});
}

// A file kept elsewhere and linked in (a dotfiles repository) is written
// where it is: the link stays a link, and the temporary file is made beside
// the target, so that the rename is within one folder and file system.
TEST(WriteFileAtomicallyTest, LinkIsWrittenThroughToTheFileItNames) {
    // Each case builds home/config.ini as a link into a sibling dotfiles folder.
    struct Case {
        const char* what;
        const char* link;       // what the link holds, relative to the folder "home"
        const char* target;     // the file written, relative to the test folder
        bool targetExists;      // or the link names a file still to be made
        const char* secondLink; // a link to the link, or null
    };
    for (const Case& c : {
             Case{"relative link", "../dotfiles/tavrel.ini", "dotfiles/tavrel.ini", true, nullptr},
             Case{"link whose file is still to be made", "../dotfiles/tavrel.ini",
                  "dotfiles/tavrel.ini", false, nullptr},
             Case{"absolute link", "", "dotfiles/tavrel.ini", true, nullptr},
             Case{"link to a link", "../dotfiles/tavrel.ini", "dotfiles/tavrel.ini", true,
                  "config-link.ini"},
         }) {
        SCOPED_TRACE(c.what);
        const test::TestFolder folder;
        fs::create_directory(folder / "home");
        fs::create_directory(folder / "dotfiles");
        const fs::path target = folder / c.target;
        if (c.targetExists) {
            Put(target, "old");
            fs::permissions(target, static_cast<fs::perms>(0640));
        }
        const fs::path link = folder / "home" / "config.ini";
        // An empty link text stands for the absolute path to the target.
        fs::create_symlink(*c.link != '\0' ? fs::path(c.link) : target, link);
        fs::path written = link;
        if (c.secondLink != nullptr) {
            written = folder / "home" / c.secondLink;
            // The second link is relative and names config.ini in the same home folder.
            fs::create_symlink("config.ini", written);
        }

        const FileStatus status = WriteFileAtomically(written, "new\r\n");

        ASSERT_TRUE(status.ok()) << status.error;
        EXPECT_FALSE(status.readOnly);
        // The link must stay a link, not be replaced by an ordinary file.
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(Contents(target), "new\r\n");
        EXPECT_EQ(Contents(written), "new\r\n");
        if (c.targetExists) {
            EXPECT_EQ(Permissions(target), static_cast<fs::perms>(0640));
        }
        // The temporary file is made and renamed in dotfiles, so afterwards dotfiles holds just
        // the target and home holds just the link or links.
        EXPECT_EQ(Names(folder / "dotfiles"), std::vector<std::string>{"tavrel.ini"});
        EXPECT_EQ(Names(folder / "home").size(), c.secondLink != nullptr ? 2u : 1u)
            << "temporary left beside the link";
    }
}

// A file made read-only, itself or behind a link, is the user's way of
// keeping it as it is: it is not replaced, and that is no failure.
TEST(WriteFileAtomicallyTest, ReadOnlyFileIsLeftAsItIs) {
    for (const bool throughLink : {false, true}) {
        SCOPED_TRACE(throughLink ? "behind a link" : "the file itself");
        const test::TestFolder folder;
        Put(folder / "tavrel.ini", "kept");
        // Read-only for everyone. The write must report ok with readOnly set and leave both
        // contents and mode as they were.
        fs::permissions(folder / "tavrel.ini", static_cast<fs::perms>(0444));
        const fs::path written = throughLink ? folder / "config.ini" : folder / "tavrel.ini";
        if (throughLink) {
            fs::create_symlink("tavrel.ini", written);
        }

        const FileStatus status = WriteFileAtomically(written, "new\r\n");

        EXPECT_TRUE(status.ok()) << status.error;
        EXPECT_TRUE(status.readOnly);
        EXPECT_EQ(Contents(folder / "tavrel.ini"), "kept");
        EXPECT_EQ(Permissions(folder / "tavrel.ini"), static_cast<fs::perms>(0444));
        // Through a link, the link must survive as well.
        EXPECT_EQ(fs::is_symlink(written), throughLink);
        EXPECT_EQ(Names(folder.path()).size(), throughLink ? 2u : 1u) << "temporary left";
    }
}

TEST(ReadWholeFileTest, ReadsBytesAsTheyAre) {
    const test::TestFolder folder;
    // The length is passed so the NUL and 0xFF bytes are part of the string rather than ending it.
    const std::string bytes("a\r\n\0\xFF", 5);
    Put(folder / "f", bytes);
    const FileBytes file = ReadWholeFile(folder / "f");
    ASSERT_TRUE(file.ok()) << file.error;
    EXPECT_EQ(file.bytes, bytes);
}

TEST(ReadWholeFileTest, MissingFileOrFolderIsAFailureNamingIt) {
    const test::TestFolder folder;
    // A folder given as the file's path must fail like a missing file.
    for (const fs::path& path : {folder / "missing", folder.path()}) {
        const FileBytes file = ReadWholeFile(path);
        EXPECT_FALSE(file.ok()) << path;
        EXPECT_NE(file.error.find(path.string()), std::string::npos) << file.error;
    }
}

} // namespace
} // namespace tavrel::ui

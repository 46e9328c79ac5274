/*
 * Tests ListFiles and ListedFile on real files in a TestFolder. ListFiles must return the names
 * that match a wildcard regardless of case. It must keep ordinary files and links to files, drop
 * folders, dot files, broken links and links to folders, and keep the order the file system gives.
 * A missing folder must come back as an error naming its path. ListedFile turns a listed base name
 * and extension back into a path: the exact name first, then the extension in another case, else
 * the plain name.
 */
#include "ui/directory_listing.h"

#include "tests/ui/test_folder.h"

#include <fstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavrel::ui {
namespace {

namespace fs = std::filesystem;

// The temporary stream creates the file, writes one byte and closes at the end of the statement.
void Touch(const fs::path& path) {
    std::ofstream(path) << "x";
}

TEST(ListFilesTest, FindsMatchingOrdinaryFilesOnly) {
    const test::TestFolder folder;
    Touch(folder / "Portugues.lng");
    Touch(folder / "ENGLISH.LNG");
    Touch(folder / "Default.txt");
    Touch(folder / "old.lng.bak");
    Touch(folder / ".hidden.lng");
    fs::create_directory(folder / "folder.lng");
    // Symlink targets are relative, resolved against the link's own folder.
    fs::create_symlink("Portugues.lng", folder / "linked.lng");
    fs::create_symlink("missing.lng", folder / "broken.lng");
    fs::create_directory_symlink("folder.lng", folder / "folderlink.lng");

    // linked.lng must be listed because it leads to an ordinary file, while broken.lng and
    // folderlink.lng must not.
    const DirectoryListing listing = ListFiles(folder.path(), "*.lng");

    EXPECT_TRUE(listing.ok()) << listing.error;
    EXPECT_THAT(listing.names,
                testing::UnorderedElementsAre("Portugues.lng", "ENGLISH.LNG", "linked.lng"));
}

TEST(ListFilesTest, KeepsTheFileSystemsOrder) {
    const test::TestFolder folder;
    for (const char* name : {"m.txt", "b.txt", "z.txt", "a.txt", "q.txt", "c.txt", "y.txt"}) {
        Touch(folder / name);
    }
    std::vector<std::string> fileSystemOrder;
    // The reference order comes from the same iterator. ListFiles must not sort, and seven
    // shuffled names make an accidental alphabetical match unlikely.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder.path())) {
        fileSystemOrder.push_back(entry.path().filename().string());
    }

    EXPECT_EQ(ListFiles(folder.path(), "*.txt").names, fileSystemOrder);
}

TEST(ListFilesTest, MissingFolderIsAFailureNamingIt) {
    const test::TestFolder folder;
    // The "language" folder is never created, so the listing must fail rather than return an empty
    // success.
    const DirectoryListing listing = ListFiles(folder / "language", "*.lng");
    EXPECT_FALSE(listing.ok());
    EXPECT_NE(listing.error.find((folder / "language").string()), std::string::npos)
        << listing.error;
    EXPECT_TRUE(listing.names.empty());
}

TEST(ListedFileTest, OpensTheFileTheListingOffersUnderAName) {
    const test::TestFolder folder;
    Touch(folder / "X.LNG");
    Touch(folder / "Both.lng");
    Touch(folder / "Both.LNG");
    Touch(folder / "other.Lng");
    // Only the extension's case may differ; the name part must match exactly.
    struct Case {
        const char* name;
        const char* file;
    } const cases[] = {
        {"X", "X.LNG"},            // listed as "X" although "X.lng" is not there
        {"Both", "Both.lng"},      // the exact name comes first
        {"OTHER", "OTHER.lng"},    // the name itself keeps its case: nothing fits
        {"missing", "missing.lng"} // where nothing fits, the plain name
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ListedFile(folder.path(), c.name, ".lng"), folder / c.file) << c.name;
    }
    // Every name the listing offers opens a file that is there.
    for (const std::string& file : ListFiles(folder.path(), "*.lng").names) {
        // Drops the four bytes of ".lng" in whatever case. For example, "Both.LNG" becomes "Both",
        // which ListedFile resolves to Both.lng; either way the result must exist.
        const std::string name = file.substr(0, file.size() - 4);
        EXPECT_TRUE(fs::exists(ListedFile(folder.path(), name, ".lng"))) << file;
    }
}

} // namespace
} // namespace tavrel::ui

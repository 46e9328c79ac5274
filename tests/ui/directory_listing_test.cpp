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
    fs::create_symlink("Portugues.lng", folder / "linked.lng");
    fs::create_symlink("missing.lng", folder / "broken.lng");
    fs::create_directory_symlink("folder.lng", folder / "folderlink.lng");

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
    for (const fs::directory_entry& entry : fs::directory_iterator(folder.path())) {
        fileSystemOrder.push_back(entry.path().filename().string());
    }

    EXPECT_EQ(ListFiles(folder.path(), "*.txt").names, fileSystemOrder);
}

TEST(ListFilesTest, MissingFolderIsAFailureNamingIt) {
    const test::TestFolder folder;
    const DirectoryListing listing = ListFiles(folder / "language", "*.lng");
    EXPECT_FALSE(listing.ok());
    EXPECT_NE(listing.error.find((folder / "language").string()), std::string::npos)
        << listing.error;
    EXPECT_TRUE(listing.names.empty());
}

} // namespace
} // namespace tavrel::ui

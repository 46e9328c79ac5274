/*
 * Gives each test its own folder, created with a unique name under the system temp folder and
 * removed with everything in it by the destructor. Copying is deleted, so exactly one object owns
 * and removes each folder.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

namespace tavrel::ui::test {

// A fresh folder for one test, removed with everything in it afterwards.
class TestFolder {
  public:
    TestFolder() {
        // mkdtemp replaces the six X's in place, so the pattern must be a writable buffer, and
        // afterwards it holds the real name.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tavrel-ui-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "cannot create a test folder from " << pattern;
        }
        path_ = pattern;
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;
    ~TestFolder() {
        std::error_code ignored;
        // Tests may make the folder read-only, which would stop remove_all from deleting what is
        // inside it. Errors are collected, not thrown, so the destructor cannot throw.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

} // namespace tavrel::ui::test

#include "ui/program_info.h"

#include <filesystem>

#include <gtest/gtest.h>

namespace tavrel::ui {
namespace {

namespace fs = std::filesystem;

// The build tells where it put this test program and what it called it.
TEST(ProgramInfoTest, DescribesTheRunningExecutable) {
    const fs::path built = fs::canonical(TAVREL_TEST_EXECUTABLE);
    EXPECT_EQ(ExecutablePath(), built.string());
    EXPECT_EQ(ProgramFolder(), built.parent_path().string());
    EXPECT_EQ(ExecutableName(), TAVREL_TEST_EXECUTABLE_NAME);
}

TEST(ProgramInfoTest, VersionIsTheProjectVersion) {
    EXPECT_EQ(VersionText(ProgramVersion()), TAVREL_TEST_PROJECT_VERSION);
    EXPECT_EQ(VersionText({10, 0, 7}), "10.0.7");
}

} // namespace
} // namespace tavrel::ui

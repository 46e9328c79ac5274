#pragma once

#include "tests/support/eventually.h"

#include <QImage>
#include <QString>
#include <filesystem>
#include <vector>

namespace tavrel::test {

// The captures a program has written in a folder so far; a file being
// written is a hidden one until it has its name.
inline std::vector<std::filesystem::path> CapturesIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind('.', 0) != 0) {
            found.push_back(entry.path());
        }
    }
    return found;
}

// The first capture in the folder, read once there is one; a null image when
// none comes within waitMs.
inline QImage WaitForCapture(const std::filesystem::path& folder, int waitMs) {
    if (!Eventually([&] { return !CapturesIn(folder).empty(); }, waitMs)) {
        return {};
    }
    return QImage(QString::fromStdString(CapturesIn(folder).front().string()));
}

} // namespace tavrel::test

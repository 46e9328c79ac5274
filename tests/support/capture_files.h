#pragma once

#include "capture/settings.h"
#include "persist/config_file.h"
#include "tests/support/eventually.h"

#include <QImage>
#include <QString>
#include <filesystem>
#include <vector>

namespace tavrel::test {

// Writes the configuration a program under test starts with into its
// folder: PNG captures, never resized, in `pictures` (made here), in English
// unless `language` says otherwise, the automatic capture every
// `autoSeconds`. False when it cannot be written.
inline bool WriteCaptureSettings(const std::filesystem::path& programFolder,
                                 const std::filesystem::path& pictures,
                                 const std::string& language = "English",
                                 const std::string& autoSeconds = "1") {
    std::error_code error;
    std::filesystem::create_directories(pictures, error);
    capture::Settings settings;
    settings.outputDir = pictures.string();
    settings.language = language;
    settings.format = "PNG";
    settings.resizeStandard = capture::kClear;
    settings.autoSeconds = autoSeconds;
    return !error && persist::SaveConfigFile(programFolder / "config.ini", settings).ok();
}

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

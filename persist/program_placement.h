#pragma once

#include <filesystem>
#include <string_view>

namespace tavrel::persist {

// A program folder is either a build folder (or a copy of one, which is how
// the program is carried around) or an installed copy, laid out by
// `cmake --install` or the Debian package. An installed copy belongs to the
// system: the program never writes into it, whoever runs it, and keeps the
// user's files in the user's own folders.

// The file that `cmake --install` puts beside the executable, and nothing else
// does. Its presence alone decides; its contents are for a curious reader.
inline constexpr std::string_view kInstalledMarkerName = "installed-copy";

// Whether the program in programFolder is an installed copy.
bool IsInstalledCopy(const std::filesystem::path& programFolder);

// Whether the configuration lives in the program folder: only in a build
// folder or a copy of it that can be written. Root can write anywhere, so
// writability alone would let a root run scatter files into /usr.
bool KeepsConfigInProgramFolder(bool installedCopy, bool programFolderWritable);

// Where captures go before the configuration says otherwise: the pictures
// folder when it exists, else the home folder. An installed copy creates a
// missing pictures folder first, as a desktop application is expected to; a
// build folder leaves the disk as it finds it.
std::filesystem::path DefaultCaptureFolder(const std::filesystem::path& pictures,
                                           const std::filesystem::path& home, bool installedCopy);

} // namespace tavrel::persist

#pragma once

#include <filesystem>

namespace tavrel::persist {

// The user's configuration folder as the XDG base directory rules give it:
// $XDG_CONFIG_HOME when it is set to an absolute path, otherwise .config in
// the home folder. Null arguments stand for unset variables.
std::filesystem::path UserConfigFolder(const char* xdgConfigHome, const char* home);
// The same from this process's environment; without HOME, the home folder of
// the user's password entry.
std::filesystem::path UserConfigFolder();

} // namespace tavrel::persist

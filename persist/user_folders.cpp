/*
 * Finds the user's configuration folder by the XDG rule. The home folder comes from HOME, or from
 * the password entry when HOME is unset or empty.
 */
#include "persist/user_folders.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace tavrel::persist {
namespace {

std::filesystem::path PasswordHome() {
    struct passwd entry {};
    struct passwd* found = nullptr;
    // found->pw_dir points into this buffer, so it is copied into a path before the function
    // returns. An entry too large for 16384 bytes makes the call fail.
    std::vector<char> buffer(16384);
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr) {
        return found->pw_dir;
    }
    // An empty path makes the caller's result the relative ".config".
    return {};
}

} // namespace

std::filesystem::path UserConfigFolder(const char* xdgConfigHome, const char* home) {
    // The rules say a relative value is invalid and must be ignored.
    if (xdgConfigHome != nullptr && xdgConfigHome[0] == '/') {
        return xdgConfigHome;
    }
    const std::filesystem::path homeFolder =
        home != nullptr && home[0] != '\0' ? std::filesystem::path(home) : PasswordHome();
    return homeFolder / ".config";
}

std::filesystem::path UserConfigFolder() {
    return UserConfigFolder(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

} // namespace tavrel::persist

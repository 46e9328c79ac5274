#pragma once

#include <optional>
#include <sys/types.h>

namespace tavrel::triggers {

// The user id of the process at the other end of a connected Unix socket,
// as the kernel recorded it when the connection was made.
std::optional<uid_t> PeerUid(int socket);

} // namespace tavrel::triggers

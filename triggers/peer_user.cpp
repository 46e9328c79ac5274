/*
 * Reads a Unix socket peer's credentials with SO_PEERCRED and returns their uid, or nothing when
 * the call fails or fills a different size.
 */
#include "triggers/peer_user.h"

#include <sys/socket.h>

namespace tavrel::triggers {

std::optional<uid_t> PeerUid(int socket) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 ||
        size != sizeof credentials) {
        return std::nullopt;
    }
    return credentials.uid;
}

} // namespace tavrel::triggers

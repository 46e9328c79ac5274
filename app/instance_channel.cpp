#include "app/instance_channel.h"

#include "triggers/peer_user.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

namespace tavrel::app {
namespace {

constexpr std::string_view kPrefix = "tavrel-screenshot-";
// Longer names are replaced by a hash of the display name, so that every
// path stays well inside the socket address.
constexpr std::size_t kLongestName = 64;
constexpr int kBacklog = 8;

std::string ErrnoText(const std::string& what, int error) {
    return what + ": " + std::strerror(error);
}

// ":0.0" and ":0" are the same X server.
std::string_view WithoutScreen(std::string_view display) {
    const std::size_t colon = display.rfind(':');
    if (colon == std::string_view::npos) {
        return display;
    }
    const std::size_t dot = display.find('.', colon);
    if (dot == std::string_view::npos || dot + 1 == display.size()) {
        return display;
    }
    for (std::size_t i = dot + 1; i < display.size(); ++i) {
        if (display[i] < '0' || display[i] > '9') {
            return display;
        }
    }
    return display.substr(0, dot);
}

std::string Hex(std::uint64_t value, int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out(static_cast<std::size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i) {
        out[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
        value >>= 4;
    }
    return out;
}

std::uint64_t Fnv1a(std::string_view bytes) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    return hash;
}

bool FillAddress(const std::string& path, sockaddr_un* address) {
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    if (path.size() >= sizeof address->sun_path) {
        return false;
    }
    std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Holds an exclusive lock on the lock file while it lives.
class LockFile {
  public:
    explicit LockFile(const std::string& path)
        : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600)) {
        if (!fd_.valid()) {
            error_ = ErrnoText("cannot open " + path, errno);
            return;
        }
        while (::flock(fd_.get(), LOCK_EX) != 0) {
            if (errno != EINTR) {
                error_ = ErrnoText("cannot lock " + path, errno);
                return;
            }
        }
        locked_ = true;
    }
    bool locked() const { return locked_; }
    const std::string& error() const { return error_; }

  private:
    ui::FileDescriptor fd_; // closing it releases the lock
    std::string error_;
    bool locked_ = false;
};

int Remaining(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

ChannelClaim ClaimError(std::string error) {
    ChannelClaim claim;
    claim.error = std::move(error);
    return claim;
}

} // namespace

std::string ChannelName(std::string_view display) {
    const std::string_view server = WithoutScreen(display);
    std::string safe;
    for (const char c : server) {
        const bool plain =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        if (plain) {
            safe.push_back(c);
        } else {
            safe.push_back('_');
            safe += Hex(static_cast<unsigned char>(c), 2);
        }
    }
    if (safe.size() > kLongestName) {
        safe = "h" + Hex(Fnv1a(server), 16);
    }
    return std::string(kPrefix) + safe;
}

std::string PrivateFolderProblem(const std::string& folder, uid_t uid) {
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) {
        return ErrnoText("cannot read " + folder, errno);
    }
    if (!S_ISDIR(info.st_mode)) {
        return folder + " is not a folder";
    }
    if (info.st_uid != uid) {
        return folder + " belongs to another user";
    }
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        return folder + " is open to other users";
    }
    return {};
}

ChannelPlaceResult FindChannelPlace(const char* runtimeFolder, const char* tmpFolder,
                                    std::string_view display) {
    const uid_t uid = ::getuid();
    std::string folder;
    if (runtimeFolder != nullptr && runtimeFolder[0] == '/') {
        folder = runtimeFolder;
    } else {
        const std::string base = tmpFolder != nullptr && tmpFolder[0] == '/' ? tmpFolder : "/tmp";
        folder = base + "/" + std::string(kPrefix) + std::to_string(uid);
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
            return {std::nullopt, ErrnoText("cannot make " + folder, errno)};
        }
    }
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    if (std::string problem = PrivateFolderProblem(folder, uid); !problem.empty()) {
        return {std::nullopt, std::move(problem)};
    }
    const std::string stem = folder + "/" + ChannelName(display);
    ChannelPlace place{folder, stem + ".socket", stem + ".lock"};
    sockaddr_un address{};
    if (!FillAddress(place.socket, &address)) {
        return {std::nullopt, "the socket path " + place.socket + " is too long"};
    }
    return {std::move(place), {}};
}

ListeningChannel::ListeningChannel(ui::FileDescriptor socket, ChannelPlace place, dev_t device,
                                   ino_t inode)
    : socket_(std::move(socket)), place_(std::move(place)), device_(device), inode_(inode) {}

ListeningChannel::~ListeningChannel() {
    // Under the lock, so that the file removed is never one that a start
    // has just put in its place.
    const LockFile lock(place_.lock);
    struct stat info {};
    if (::lstat(place_.socket.c_str(), &info) == 0 && info.st_dev == device_ &&
        info.st_ino == inode_) {
        ::unlink(place_.socket.c_str());
    }
    socket_.close();
}

ChannelClaim ClaimChannel(const ChannelPlace& place, int connectTimeoutMs) {
    sockaddr_un address{};
    if (!FillAddress(place.socket, &address)) {
        return ClaimError("the socket path " + place.socket + " is too long");
    }
    const auto* generic = reinterpret_cast<const sockaddr*>(&address);
    const LockFile lock(place.lock);
    if (!lock.locked()) {
        return ClaimError(lock.error());
    }

    ui::FileDescriptor client(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!client.valid()) {
        return ClaimError(ErrnoText("cannot make a socket", errno));
    }
    // A program that accepts nothing (stopped, or its queue full) would
    // otherwise keep this start waiting for ever.
    const timeval timeout{connectTimeoutMs / 1000, (connectTimeoutMs % 1000) * 1000};
    ::setsockopt(client.get(), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    if (::connect(client.get(), generic, sizeof address) == 0) {
        if (triggers::PeerUid(client.get()) != ::getuid()) {
            return ClaimError(place.socket + " is served by another user");
        }
        ChannelClaim claim;
        claim.connected = std::move(client);
        return claim;
    }
    const int connectError = errno;
    if (connectError == EAGAIN || connectError == EINPROGRESS) {
        ChannelClaim claim = ClaimError("the running program does not answer");
        claim.unanswered = true;
        return claim;
    }
    if (connectError != ECONNREFUSED && connectError != ENOENT) {
        return ClaimError(ErrnoText("cannot reach " + place.socket, connectError));
    }
    client.close();

    // Nobody listens: a socket left by a program that ended without removing
    // it is replaced; anything else at that path is not ours to remove.
    struct stat info {};
    if (::lstat(place.socket.c_str(), &info) == 0) {
        if (!S_ISSOCK(info.st_mode)) {
            return ClaimError(place.socket + " is not a socket");
        }
        if (::unlink(place.socket.c_str()) != 0) {
            return ClaimError(ErrnoText("cannot remove " + place.socket, errno));
        }
    }
    ui::FileDescriptor server(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!server.valid()) {
        return ClaimError(ErrnoText("cannot make a socket", errno));
    }
    if (::bind(server.get(), generic, sizeof address) != 0) {
        return ClaimError(ErrnoText("cannot listen on " + place.socket, errno));
    }
    // The folder already keeps other users out; the file gets the owner's
    // rights only as well. Changing the umask around bind instead would change
    // it for every thread of the process.
    if (::chmod(place.socket.c_str(), 0600) != 0) {
        const int error = errno;
        ::unlink(place.socket.c_str());
        return ClaimError(ErrnoText("cannot protect " + place.socket, error));
    }
    if (::listen(server.get(), kBacklog) != 0 || ::lstat(place.socket.c_str(), &info) != 0) {
        const int error = errno;
        ::unlink(place.socket.c_str());
        return ClaimError(ErrnoText("cannot listen on " + place.socket, error));
    }
    ChannelClaim claim;
    claim.listening =
        std::make_unique<ListeningChannel>(std::move(server), place, info.st_dev, info.st_ino);
    return claim;
}

CommandAnswer SendCommand(int connected, triggers::RemoteCommand command, int timeoutMs) {
    const std::string message = triggers::CommandMessage(command);
    const ssize_t sent = ::send(connected, message.data(), message.size(), MSG_NOSIGNAL);
    if (sent != static_cast<ssize_t>(message.size())) {
        return {false, sent < 0 ? ErrnoText("cannot send the command", errno)
                                : std::string("cannot send the command")};
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string received;
    while (!triggers::MessageComplete(received)) {
        pollfd wait{connected, POLLIN, 0};
        const int ready = ::poll(&wait, 1, Remaining(deadline));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return {false, ready == 0 ? std::string("the running program did not answer in time")
                                      : ErrnoText("cannot wait for the answer", errno)};
        }
        char buffer[triggers::kMaxMessageBytes];
        const ssize_t n =
            ::recv(connected, buffer, triggers::kMaxMessageBytes - received.size(), 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return {false, ErrnoText("cannot read the answer", errno)};
        }
        if (n == 0) {
            if (received.empty()) {
                return {false, "the running program ended without answering"};
            }
            break;
        }
        received.append(buffer, static_cast<std::size_t>(n));
    }
    const triggers::ParsedReply reply = triggers::ParseReply(received);
    return {reply.ok, reply.reason};
}

} // namespace tavrel::app

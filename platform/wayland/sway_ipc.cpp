/*
 * Speaks the i3 IPC framing over a Unix stream socket. Send writes the header and payload, Receive
 * reads one framed message, and Request pairs the two. Events that arrive before the awaited
 * answer go into a queue, which ReadEvent empties before it reads the socket again. A failed read
 * in Request or ReadEvent closes the descriptor and sets it to -1, so every later Send and Receive
 * fails at once. Run wraps Request for lists of commands.
 */
#include "platform/wayland/sway_ipc.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cerrno>
#include <cstring>
#include <deque>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace tavrel::platform {
namespace {

constexpr std::array<char, 6> kMagic{'i', '3', '-', 'i', 'p', 'c'};
// 6 magic bytes, then a 4-byte length and a 4-byte type: 14 bytes in all.
constexpr std::size_t kHeaderSize = kMagic.size() + 8;
// sway answers a tree of a few hundred windows in well under a megabyte; a
// length beyond this is a broken stream, not a message.
constexpr std::uint32_t kLargestMessage = 64U << 20;

// Loops because send may take fewer bytes than asked. MSG_NOSIGNAL turns a closed peer into an
// error return rather than SIGPIPE. EINTR retries; any other error gives false, possibly after
// part of the data went out.
bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::send(fd, data, size, MSG_NOSIGNAL);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// End of stream (read returns 0) counts as failure too, so a peer closing mid-message is never
// taken for a complete message.
bool ReadAll(int fd, char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t got = ::read(fd, data, size);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        data += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

std::uint32_t ReadU32(const char* bytes) {
    std::uint32_t value = 0;
    std::memcpy(&value, bytes, sizeof value); // the framing uses native byte order
    return value;
}

} // namespace

// Events set aside by Request, oldest first, for ReadEvent to hand out.
struct SwayIpc::Pending {
    std::deque<nlohmann::json> events;
};

std::unique_ptr<SwayIpc> SwayIpc::Connect(const std::string& socketPath) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path as long as sun_path is refused, so the zeroed last byte is left as the terminator.
    if (socketPath.empty() || socketPath.size() >= sizeof address.sun_path) {
        return nullptr;
    }
    std::memcpy(address.sun_path, socketPath.data(), socketPath.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return nullptr;
    }
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<SwayIpc>(new SwayIpc(fd));
}

SwayIpc::SwayIpc(int fd) : fd_(fd), pending_(std::make_unique<Pending>()) {}

SwayIpc::~SwayIpc() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool SwayIpc::Send(Type type, const std::string& payload) {
    // Same 64 MiB ceiling that Receive enforces; it also keeps the size within the 32-bit length
    // field.
    if (fd_ < 0 || payload.size() > kLargestMessage) {
        return false;
    }
    std::array<char, kHeaderSize> header{};
    std::memcpy(header.data(), kMagic.data(), kMagic.size());
    const auto length = static_cast<std::uint32_t>(payload.size());
    const auto code = static_cast<std::uint32_t>(type);
    // Length and type go in native byte order, the order ReadU32 reads them back in.
    std::memcpy(header.data() + kMagic.size(), &length, sizeof length);
    std::memcpy(header.data() + kMagic.size() + 4, &code, sizeof code);
    return WriteAll(fd_, header.data(), header.size()) &&
           WriteAll(fd_, payload.data(), payload.size());
}

std::optional<SwayIpc::Message> SwayIpc::Receive() {
    std::array<char, kHeaderSize> header{};
    // A header without the magic means the stream is out of step, so it counts as a failed read.
    if (fd_ < 0 || !ReadAll(fd_, header.data(), header.size()) ||
        std::memcmp(header.data(), kMagic.data(), kMagic.size()) != 0) {
        return std::nullopt;
    }
    const std::uint32_t length = ReadU32(header.data() + kMagic.size());
    // Checked before the resize, so a corrupt length cannot allocate up to 4 GiB.
    if (length > kLargestMessage) {
        return std::nullopt;
    }
    Message message;
    message.type = ReadU32(header.data() + kMagic.size() + 4);
    message.payload.resize(length);
    if (!ReadAll(fd_, message.payload.data(), length)) {
        return std::nullopt;
    }
    return message;
}

std::optional<nlohmann::json> SwayIpc::Request(Type type, const std::string& payload) {
    if (!Send(type, payload)) {
        return std::nullopt;
    }
    for (;;) {
        auto message = Receive();
        if (!message) {
            ::close(fd_);
            fd_ = -1;
            return std::nullopt;
        }
        // Parses without exceptions: bad JSON yields a discarded value instead of throwing.
        auto parsed = nlohmann::json::parse(message->payload, nullptr, false);
        // On a subscribed connection events can come between the request and its answer; they are
        // queued, not mistaken for the answer.
        if ((message->type & kEventBit) != 0) {
            if (!parsed.is_discarded()) {
                pending_->events.push_back(std::move(parsed));
            }
            continue;
        }
        // The framing was intact here, so the connection stays open even though this answer is
        // unusable.
        if (parsed.is_discarded()) {
            return std::nullopt;
        }
        return parsed;
    }
}

// sway answers a command list with one result object per command. An empty array passes, because
// the loop has nothing to reject.
bool SwayIpc::Run(const std::string& commands) {
    const auto answer = Request(Type::Command, commands);
    if (!answer || !answer->is_array()) {
        return false;
    }
    for (const auto& result : *answer) {
        if (!result.is_object() || !result.value("success", false)) {
            return false;
        }
    }
    return true;
}

bool SwayIpc::eventPending() const {
    return !pending_->events.empty();
}

std::optional<nlohmann::json> SwayIpc::ReadEvent() {
    if (!pending_->events.empty()) {
        auto event = std::move(pending_->events.front());
        pending_->events.pop_front();
        return event;
    }
    for (;;) {
        auto message = Receive();
        if (!message) {
            // Receive also fails when fd_ is already -1, so close only a descriptor that is still
            // open.
            if (fd_ >= 0) {
                ::close(fd_);
                fd_ = -1;
            }
            return std::nullopt;
        }
        if ((message->type & kEventBit) == 0) {
            continue; // an answer nobody waits for
        }
        auto parsed = nlohmann::json::parse(message->payload, nullptr, false);
        // An event that is not JSON is skipped and reading goes on.
        if (!parsed.is_discarded()) {
            return parsed;
        }
    }
}

} // namespace tavrel::platform

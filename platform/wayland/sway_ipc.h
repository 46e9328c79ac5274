#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tavrel::platform {

// One connection to sway's IPC socket (the i3 framing: "i3-ipc", a 32-bit
// length and a 32-bit type, then a JSON payload). Every call blocks until its
// answer; a connection that subscribed to events reads them with ReadEvent.
class SwayIpc {
  public:
    enum class Type : std::uint32_t {
        Command = 0,
        Subscribe = 2,
        GetOutputs = 3,
        GetTree = 4,
    };
    // Events carry this bit in their type.
    static constexpr std::uint32_t kEventBit = 0x80000000U;

    // Null when the socket cannot be reached.
    static std::unique_ptr<SwayIpc> Connect(const std::string& socketPath);
    ~SwayIpc();
    SwayIpc(const SwayIpc&) = delete;
    SwayIpc& operator=(const SwayIpc&) = delete;

    // Sends one message and returns the parsed answer; none when the
    // connection failed or the answer is no JSON. Events that arrive in
    // between are kept for ReadEvent.
    std::optional<nlohmann::json> Request(Type type, const std::string& payload);
    // Runs sway commands; true when every one of them succeeded.
    bool Run(const std::string& commands);

    int fileDescriptor() const { return fd_; }
    // The next event: first those kept by Request, then one read from the
    // socket (blocking: call it when the descriptor is readable or an event
    // is pending). None once the connection is lost.
    std::optional<nlohmann::json> ReadEvent();
    bool eventPending() const;

  private:
    explicit SwayIpc(int fd);
    struct Message {
        std::uint32_t type = 0;
        std::string payload;
    };
    bool Send(Type type, const std::string& payload);
    std::optional<Message> Receive();

    int fd_ = -1;
    struct Pending;
    std::unique_ptr<Pending> pending_;
};

} // namespace tavrel::platform

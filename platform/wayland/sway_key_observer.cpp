/*
 * Watches capture keys through sway. One IPC connection adds and removes bindsym bindings, and a
 * second one, subscribed to binding events, reports which binding fired. Each binding runs a nop
 * carrying a per-process tag, the key code and an Alt flag, and ReadEvents parses that back into
 * press and release events. Watch replaces earlier bindings, and the destructor removes them.
 */
#include "platform/wayland/sway_key_observer.h"

#include "platform/wayland/sway_ipc.h"

#include <nlohmann/json.hpp>

#include <poll.h>
#include <sstream>
#include <unistd.h>

namespace tavrel::platform {
namespace {

constexpr std::int32_t kF1 = 112;
constexpr std::int32_t kF12 = 123;
constexpr std::int32_t kKeypad1 = 97;
constexpr std::int32_t kKeypad9 = 105;

// Zero timeout, so this only peeks. Hangup or error also counts, so ReadEvents goes on to read and
// sees the failure.
bool Readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

} // namespace

std::string SwayKeyName(std::int32_t keyCode) {
    // Key code 114 gives "F3" (114 - 112 + 1).
    if (keyCode >= kF1 && keyCode <= kF12) {
        return "F" + std::to_string(keyCode - kF1 + 1);
    }
    // Key code 99 gives "KP_3" (99 - 97 + 1).
    if (keyCode >= kKeypad1 && keyCode <= kKeypad9) {
        // The keypad's digit keysyms exist only while Num Lock is on, as the
        // keys count on X11.
        return "KP_" + std::to_string(keyCode - kKeypad1 + 1);
    }
    return {};
}

std::unique_ptr<SwayKeyObserver> SwayKeyObserver::Connect(const std::string& swaySocket) {
    auto commands = SwayIpc::Connect(swaySocket);
    // Only the second connection subscribes, so command answers on the first never mix with the
    // event stream.
    auto events = SwayIpc::Connect(swaySocket);
    if (!commands || !events) {
        return nullptr;
    }
    const auto subscribed = events->Request(SwayIpc::Type::Subscribe, R"(["binding"])");
    if (!subscribed || !subscribed->value("success", false)) {
        return nullptr;
    }
    return std::unique_ptr<SwayKeyObserver>(
        new SwayKeyObserver(std::move(commands), std::move(events)));
}

SwayKeyObserver::SwayKeyObserver(std::unique_ptr<SwayIpc> commands, std::unique_ptr<SwayIpc> events)
    : commands_(std::move(commands)), events_(std::move(events)),
      tag_("tavrel-screenshot-" + std::to_string(::getpid())) {}

SwayKeyObserver::~SwayKeyObserver() {
    Unbind();
}

int SwayKeyObserver::fileDescriptor() const {
    return events_->fileDescriptor();
}

// All unbindsyms go out as one command string. bound_ is cleared even if Run fails.
void SwayKeyObserver::Unbind() {
    std::string command;
    for (const std::string& combo : bound_) {
        command += "unbindsym " + combo + ";";
    }
    if (!command.empty()) {
        commands_->Run(command);
    }
    bound_.clear();
}

// Keys without a sway name are skipped. For code 123 with Alt this adds "bindsym --no-repeat
// Mod1+F12 nop <tag> 123 1;".
bool SwayKeyObserver::Watch(const std::vector<WatchedKey>& keys) {
    Unbind();
    std::string command;
    for (const WatchedKey& key : keys) {
        const std::string name = SwayKeyName(key.keyCode);
        if (name.empty()) {
            continue;
        }
        const std::string combo = (key.withAlt ? "Mod1+" : "") + name;
        // One event per press: a held key repeats nothing.
        command += "bindsym --no-repeat " + combo + " nop " + tag_ + " " +
                   std::to_string(key.keyCode) + " " + (key.withAlt ? "1" : "0") + ";";
        bound_.push_back(combo);
    }
    // No bindable keys counts as success. If Run fails, bound_ still lists every combo, so the
    // next Unbind tries them all.
    return command.empty() || commands_->Run(command);
}

bool SwayKeyObserver::ReadEvents(const std::function<void(const KeyEvent&)>& report) {
    // The first read may block; after that the loop continues only while an event is queued or the
    // socket is readable, draining without waiting.
    do {
        const auto event = events_->ReadEvent();
        if (!event) {
            return false;
        }
        // Only bindings that ran are of interest; other changes are skipped.
        if (event->value("change", "") != "run" || !event->contains("binding")) {
            continue;
        }
        std::istringstream words((*event)["binding"].value("command", ""));
        std::string nop;
        std::string tag;
        KeyEvent key;
        int alt = 0;
        // Key code and Alt come from the nop text this program wrote, not from sway's own key
        // fields.
        if (!(words >> nop >> tag >> key.keyCode >> alt) || nop != "nop" || tag != tag_) {
            continue;
        }
        key.altHeld = alt != 0;
        // sway reports the press; the capture keys act on the release, which
        // a binding without --release is not told. Both are given at once.
        report(key);
        key.released = true;
        report(key);
    } while (events_->eventPending() ||
             (events_->fileDescriptor() >= 0 && Readable(events_->fileDescriptor())));
    return true;
}

} // namespace tavrel::platform

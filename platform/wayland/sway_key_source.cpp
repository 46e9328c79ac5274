/*
 * Captures key chords under sway through two IPC connections to the same socket: one subscribed to
 * binding events, the other sending bindsym and unbindsym commands. Bind first removes every chord
 * this source bound before, then binds the new ones in a single command string and records each in
 * bound_. Unbind and the destructor use bound_ to remove them again. ReadEvents drains the event
 * connection, keeps only binding runs whose command carries this source's tag, and passes the
 * recovered command to the listener. Connect yields a source only when both connections and the
 * subscription succeed.
 */
#include "platform/wayland/sway_key_source.h"

#include "platform/wayland/sway_ipc.h"
#include "platform/wayland/sway_key_bindings.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <poll.h>
#include <unistd.h>

namespace tavrel::platform {
namespace {

// A zero timeout makes this a non-blocking check. Hang-up and error count as readable, so
// ReadEvents calls ReadEvent once more instead of stopping with true.
bool Readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

} // namespace

std::unique_ptr<SwayKeySource> SwayKeySource::Connect(const std::string& swaySocket) {
    auto commands = SwayIpc::Connect(swaySocket);
    // The subscribed connection carries the event stream, so commands and their replies go over
    // the other one.
    auto events = SwayIpc::Connect(swaySocket);
    if (!commands || !events) {
        return nullptr;
    }
    // Only binding events are asked for. A reply without a "success" field counts as a failure.
    const auto subscribed = events->Request(SwayIpc::Type::Subscribe, R"(["binding"])");
    if (!subscribed || !subscribed->value("success", false)) {
        return nullptr;
    }
    return std::unique_ptr<SwayKeySource>(
        new SwayKeySource(std::move(commands), std::move(events)));
}

// The pid in the tag gives each running instance its own tag, so two instances do not take each
// other's events.
SwayKeySource::SwayKeySource(std::unique_ptr<SwayIpc> commands, std::unique_ptr<SwayIpc> events)
    : commands_(std::move(commands)), events_(std::move(events)),
      tag_("tavrel-screenshot-" + std::to_string(::getpid())) {}

SwayKeySource::~SwayKeySource() {
    Unbind();
}

int SwayKeySource::fileDescriptor() const {
    return events_->fileDescriptor();
}

void SwayKeySource::Unbind() {
    std::string command;
    // All unbinds go out as one semicolon-separated run. bound_ is cleared even when that run
    // fails, so the next Bind does not unbind the same chords again.
    for (const std::string& combo : bound_) {
        command += "unbindsym " + combo + ";";
    }
    if (!command.empty()) {
        commands_->Run(command);
    }
    bound_.clear();
}

bool SwayKeySource::Bind(std::span<const Binding> bindings) {
    // Bind replaces the whole set: the old chords go first. For bindings A, B and A again, the
    // second A is skipped and "bindsym --no-repeat A ...;bindsym --no-repeat B ...;" is sent.
    Unbind();
    std::string command;
    for (const Binding& binding : bindings) {
        const std::string combo = SwayCombo(binding.chord);
        // sway keeps one binding per combination: the first one counts, as
        // on X11.
        if (combo.empty() || std::find(bound_.begin(), bound_.end(), combo) != bound_.end()) {
            continue;
        }
        // One event per press: a held key repeats nothing.
        command +=
            "bindsym --no-repeat " + combo + " " + SwayBindingCommand(tag_, binding.command) + ";";
        bound_.push_back(combo);
    }
    // An empty list (or one with only unnamed or duplicate chords) succeeds without any IPC call.
    return command.empty() || commands_->Run(command);
}

bool SwayKeySource::ReadEvents(const KeyListener& listener) {
    // At least one event is read per call. The loop then goes on while an event is already
    // buffered or bytes wait on the socket, so a burst is drained without blocking on an empty
    // socket.
    do {
        const auto event = events_->ReadEvent();
        if (!event) {
            return false;
        }
        // Only "run" changes that carry a binding object are of interest; other events are skipped
        // without ending the loop.
        if (event->value("change", "") != "run" || !event->contains("binding")) {
            continue;
        }
        // A command without this source's tag belongs to another program's binding and is ignored.
        const auto command = CommandOfSwayBinding((*event)["binding"].value("command", ""), tag_);
        if (!command) {
            continue;
        }
        // sway tells of a binding only as it fires: getting ready and the
        // command come together.
        if (listener.mayFire) {
            listener.mayFire();
        }
        if (listener.fired) {
            listener.fired(*command);
        }
    } while (events_->eventPending() ||
             (events_->fileDescriptor() >= 0 && Readable(events_->fileDescriptor())));
    return true;
}

} // namespace tavrel::platform

#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tavrel::triggers {

// What another start of the program can ask of the running one: the three
// capture buttons, the automatic capture switch (Alt with the standard key),
// bringing the window up, and the normal shutdown.
enum class RemoteCommand { CaptureItem, CaptureRegion, CaptureStandard, ToggleAuto, Show, Quit };

// A message or a reply is one line of printable ASCII ended by "\n", never
// longer than this (the "\n" included): a peer cannot make the program keep
// more than this for a connection.
inline constexpr std::size_t kMaxMessageBytes = 256;

// The line that asks for a command: "capture region\n", "auto\n", ...
std::string CommandMessage(RemoteCommand command);

// A command, or why the bytes are none. Only the first line counts; what
// follows its "\n" is not read.
struct ParsedMessage {
    std::optional<RemoteCommand> command;
    std::string error;
};
ParsedMessage ParseCommandMessage(std::string_view received);

// True once the bytes received so far say all they will: a whole line, or
// more bytes than a message may have.
bool MessageComplete(std::string_view received);

// The running program's answer: "ok\n", or "error <reason>\n".
std::string OkReply();
std::string ErrorReply(std::string_view reason);

struct ParsedReply {
    bool ok = false;
    std::string reason; // why not, when not ok
};
ParsedReply ParseReply(std::string_view received);

} // namespace tavrel::triggers

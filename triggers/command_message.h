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

// A message is one line of printable ASCII ended by "\n", never longer than
// this (the "\n" included): a peer cannot make the program keep more than
// this for a connection.
inline constexpr std::size_t kMaxMessageBytes = 256;
// A reply line may carry a file's path, each byte of it written as three in
// the worst case.
inline constexpr std::size_t kMaxReplyBytes = 16384;

// The line that asks for a command: "capture region\n", "auto\n", ... A
// region or item capture is answered once it has begun (the user then has
// it in hand); with waitForEnd ("capture region wait\n") once it has ended,
// with its file.
std::string CommandMessage(RemoteCommand command, bool waitForEnd = false);

// A command, or why the bytes are none. Only the first line counts; what
// follows its "\n" is not read.
struct ParsedMessage {
    std::optional<RemoteCommand> command;
    std::string error;
    bool waitForEnd = false;
};
ParsedMessage ParseCommandMessage(std::string_view received);

// True once the bytes received so far say all they will: a whole line, or
// more bytes than a message may have.
bool MessageComplete(std::string_view received);

// What became of a command: for a capture, the file written or why none was.
struct CommandOutcome {
    bool ok = true;
    std::string detail; // the file's path when ok (or nothing), the reason when not
};

// The running program answers a command with "started\n" as it takes it up,
// then with its outcome: "ok\n", "ok <detail>\n" (a capture's file) or
// "error <reason>\n". A message it refuses gets the error alone. Bytes of the
// detail or the reason outside printable ASCII, and "%", are written "%XX".
std::string StartedReply();
std::string OkReply(std::string_view detail = {});
std::string ErrorReply(std::string_view reason);

// The length of the first whole reply line in received, its "\n" included; 0
// while there is none yet.
std::size_t ReplyLineLength(std::string_view received);

struct ParsedReply {
    bool started = false; // the command was taken up; its outcome follows
    bool ok = false;
    std::string reason; // why not, when neither started nor ok
    std::string detail; // what an ok carries
};
// Reads the first line of received.
ParsedReply ParseReply(std::string_view received);

} // namespace tavrel::triggers

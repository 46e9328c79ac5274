#include "triggers/command_message.h"

#include <array>

namespace tavrel::triggers {
namespace {

struct Spelling {
    RemoteCommand command;
    std::string_view line;
};

constexpr std::array kSpellings = {
    Spelling{RemoteCommand::CaptureItem, "capture item"},
    Spelling{RemoteCommand::CaptureRegion, "capture region"},
    Spelling{RemoteCommand::CaptureStandard, "capture standard"},
    Spelling{RemoteCommand::ToggleAuto, "auto"},
    Spelling{RemoteCommand::Show, "show"},
    Spelling{RemoteCommand::Quit, "quit"},
};

// The line before the first "\n" within the size limit; none when there is
// no such line. why tells which way it failed.
std::optional<std::string_view> FirstLine(std::string_view received, std::string* why) {
    const std::string_view window = received.substr(0, kMaxMessageBytes);
    const std::size_t end = window.find('\n');
    if (end == std::string_view::npos) {
        *why = received.size() >= kMaxMessageBytes ? "message too long"
                                                   : "message not ended by a new line";
        return std::nullopt;
    }
    const std::string_view line = window.substr(0, end);
    for (const char c : line) {
        if (c < ' ' || c > '~') {
            *why = "message with unreadable characters";
            return std::nullopt;
        }
    }
    return line;
}

} // namespace

std::string CommandMessage(RemoteCommand command) {
    for (const Spelling& s : kSpellings) {
        if (s.command == command) {
            return std::string(s.line) + "\n";
        }
    }
    return {};
}

bool MessageComplete(std::string_view received) {
    return received.size() >= kMaxMessageBytes || received.find('\n') != std::string_view::npos;
}

ParsedMessage ParseCommandMessage(std::string_view received) {
    ParsedMessage parsed;
    const auto line = FirstLine(received, &parsed.error);
    if (!line) {
        return parsed;
    }
    if (line->empty()) {
        parsed.error = "empty message";
        return parsed;
    }
    for (const Spelling& s : kSpellings) {
        if (*line == s.line) {
            parsed.command = s.command;
            return parsed;
        }
    }
    // Only fixed texts go back to the peer, never its own bytes.
    parsed.error = line->starts_with("capture ") ? "capture takes standard, region or item"
                                                 : "unknown command";
    return parsed;
}

std::string OkReply() {
    return "ok\n";
}

std::string ErrorReply(std::string_view reason) {
    std::string reply = "error ";
    // Room for "\n"; a reason never carries a line end of its own.
    for (const char c : reason.substr(0, kMaxMessageBytes - reply.size() - 1)) {
        reply.push_back(c >= ' ' && c <= '~' ? c : '?');
    }
    reply.push_back('\n');
    return reply;
}

ParsedReply ParseReply(std::string_view received) {
    ParsedReply parsed;
    std::string why;
    const auto line = FirstLine(received, &why);
    if (!line) {
        parsed.reason = "unreadable answer (" + why + ")";
        return parsed;
    }
    if (*line == "ok") {
        parsed.ok = true;
        return parsed;
    }
    constexpr std::string_view kError = "error ";
    if (line->starts_with(kError) && line->size() > kError.size()) {
        parsed.reason = std::string(line->substr(kError.size()));
        return parsed;
    }
    parsed.reason = "unreadable answer";
    return parsed;
}

} // namespace tavrel::triggers

/*
 * Encodes and parses the one-line protocol between a later start of the program and the running
 * one. A command is sent as its spelling, with " wait" added only for region and item captures,
 * and ended by a new line. Replies are "started", "ok" with an optional detail, or "error" with a
 * reason. Received text is judged only by its first line within the size limits, and that line
 * must be printable ASCII. Reply text is percent-escaped when written and unescaped when read, so
 * any detail fits one printable line.
 */
#include "triggers/command_message.h"

#include <array>

namespace tavrel::triggers {
namespace {

struct Spelling {
    RemoteCommand command;
    std::string_view line;
};

// One table drives both encoding and parsing; a command without an entry encodes as an empty
// string.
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
    // Only the first kMaxMessageBytes count, so a new line beyond the limit does not end a
    // message.
    const std::string_view window = received.substr(0, kMaxMessageBytes);
    const std::size_t end = window.find('\n');
    if (end == std::string_view::npos) {
        *why = received.size() >= kMaxMessageBytes ? "message too long"
                                                   : "message not ended by a new line";
        return std::nullopt;
    }
    const std::string_view line = window.substr(0, end);
    for (const char c : line) {
        // Space to tilde is printable ASCII; tabs, carriage returns and bytes above 127 all fail,
        // whether char is signed or not.
        if (c < ' ' || c > '~') {
            *why = "message with unreadable characters";
            return std::nullopt;
        }
    }
    return line;
}

constexpr std::string_view kWait = " wait";

bool Interactive(RemoteCommand command) {
    return command == RemoteCommand::CaptureRegion || command == RemoteCommand::CaptureItem;
}

} // namespace

std::string CommandMessage(RemoteCommand command, bool waitForEnd) {
    for (const Spelling& s : kSpellings) {
        if (s.command == command) {
            // wait is dropped for commands that end at once, so CommandMessage(Quit, true) is
            // "quit\n".
            const bool wait = waitForEnd && Interactive(command);
            return std::string(s.line) + (wait ? std::string(kWait) : std::string()) + "\n";
        }
    }
    return {};
}

bool MessageComplete(std::string_view received) {
    // Complete once the buffer is full or holds any new line; ParseCommandMessage then decides
    // whether it is valid.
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
        // The exact length together with the prefix and suffix leaves nothing in between: "capture
        // region wait" is 14 plus 5 characters. "auto wait" is refused because only interactive
        // commands take the suffix.
        if (Interactive(s.command) && line->size() == s.line.size() + kWait.size() &&
            line->starts_with(s.line) && line->ends_with(kWait)) {
            parsed.command = s.command;
            parsed.waitForEnd = true;
            return parsed;
        }
    }
    // Only fixed texts go back to the peer, never its own bytes.
    parsed.error = line->starts_with("capture ") ? "capture takes standard, region or item"
                                                 : "unknown command";
    return parsed;
}

std::string StartedReply() {
    return "started\n";
}

namespace {

// Keeps every line printable and one line; "%" is escaped so that it can
// mark the escapes. Stops before a byte whose escape would not fit in room.
void AppendEscaped(std::string& out, std::string_view text, std::size_t room) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = byte >= ' ' && byte <= '~' && byte != '%';
        // A byte is written whole or not at all, so a cut-off reply never ends in half an escape.
        if (room < (plain ? 1u : 3u)) {
            return;
        }
        if (plain) {
            out.push_back(c);
            --room;
        } else {
            // Two uppercase hex digits follow: a new line becomes "%0A" and "%" itself becomes
            // "%25".
            out.push_back('%');
            out.push_back(kDigits[byte >> 4]);
            out.push_back(kDigits[byte & 0xF]);
            room -= 3;
        }
    }
}

// Undoes AppendEscaped. Only uppercase hex digits are accepted, and a "%" without two valid digits
// after it rejects the whole text.
std::optional<std::string> Unescaped(std::string_view text) {
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        if (c >= 'A' && c <= 'F') {
            return c - 'A' + 10;
        }
        return -1;
    };
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        // Both digits must lie inside the text: "ab%4" is rejected because i is 2 and the size is
        // 4.
        if (i + 2 >= text.size()) {
            return std::nullopt;
        }
        const int high = digit(text[i + 1]);
        const int low = digit(text[i + 2]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    return out;
}

std::string Reply(std::string_view word, std::string_view text) {
    std::string reply(word);
    if (!text.empty()) {
        reply.push_back(' ');
        // Room for "\n".
        AppendEscaped(reply, text, kMaxReplyBytes - reply.size() - 1);
    }
    reply.push_back('\n');
    return reply;
}

} // namespace

std::string OkReply(std::string_view detail) {
    return Reply("ok", detail);
}

std::string ErrorReply(std::string_view reason) {
    // A bare "error" line is refused by ParseReply, so an empty reason gets a word.
    return Reply("error", reason.empty() ? std::string_view("failed") : reason);
}

std::size_t ReplyLineLength(std::string_view received) {
    const std::size_t end = received.substr(0, kMaxReplyBytes).find('\n');
    // The length counts the new line; 0 means no new line within the limit.
    return end == std::string_view::npos ? 0 : end + 1;
}

ParsedReply ParseReply(std::string_view received) {
    ParsedReply parsed;
    const std::size_t length = ReplyLineLength(received);
    if (length == 0) {
        parsed.reason = received.size() >= kMaxReplyBytes
                            ? "unreadable answer (message too long)"
                            : "unreadable answer (message not ended by a new line)";
        return parsed;
    }
    const std::string_view line = received.substr(0, length - 1);
    for (const char c : line) {
        if (c < ' ' || c > '~') {
            parsed.reason = "unreadable answer (message with unreadable characters)";
            return parsed;
        }
    }
    if (line == "started") {
        parsed.started = true;
        return parsed;
    }
    const auto text = [&line](std::string_view word) -> std::optional<std::string> {
        if (line == word) {
            return std::string();
        }
        // "ok " with nothing after the space is neither form, so it counts as an unreadable
        // answer.
        if (line.size() > word.size() + 1 && line.starts_with(word) && line[word.size()] == ' ') {
            // A broken escape yields no text, so a malformed "ok" line falls through to
            // "unreadable answer".
            return Unescaped(line.substr(word.size() + 1));
        }
        return std::nullopt;
    };
    if (const auto detail = text("ok")) {
        parsed.ok = true;
        parsed.detail = *detail;
        return parsed;
    }
    // "error" with no reason, or with one that unescapes to nothing, is not accepted as an error
    // reply.
    if (const auto reason = text("error"); reason && !reason->empty()) {
        parsed.reason = *reason;
        return parsed;
    }
    parsed.reason = "unreadable answer";
    return parsed;
}

} // namespace tavrel::triggers

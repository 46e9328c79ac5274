// Feeds arbitrary bytes, as a peer on the program's socket could send them, to
// the reader of command messages and of their answers. A message taken as a
// command must be that command's own line; anything else is refused with a
// reason that goes back to the peer as one readable answer. A file's path
// of any bytes goes back whole.
#include "triggers/command_message.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavrel::triggers;
    const std::string_view received(reinterpret_cast<const char*>(data), size);
    const ParsedMessage message = ParseCommandMessage(received);
    if (message.command.has_value() == !message.error.empty()) {
        std::abort();
    }
    if (message.command) {
        if (!received.starts_with(CommandMessage(*message.command, message.waitForEnd))) {
            std::abort();
        }
    } else {
        const std::string reply = ErrorReply(message.error);
        const ParsedReply back = ParseReply(reply);
        if (reply.size() > kMaxReplyBytes || back.ok || back.reason != message.error) {
            std::abort();
        }
    }
    // A detail of any bytes (a file's path) comes back as it went.
    const std::string ok = OkReply(received);
    const ParsedReply detail = ParseReply(ok);
    if (ok.size() > kMaxReplyBytes || !detail.ok ||
        (received.size() * 3 + 4 <= kMaxReplyBytes && detail.detail != received)) {
        std::abort();
    }
    // An answer is exactly one of started, ok, or an error with its reason.
    const ParsedReply reply = ParseReply(received);
    const int kinds = (reply.started ? 1 : 0) + (reply.ok ? 1 : 0) + (reply.reason.empty() ? 0 : 1);
    if (kinds != 1 || reply.reason.size() > kMaxReplyBytes) {
        std::abort();
    }
    return 0;
}

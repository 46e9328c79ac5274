// Feeds arbitrary bytes, as a peer on the program's socket could send them, to
// the reader of command messages and of their answers. A message taken as a
// command must be that command's own line; anything else is refused with a
// reason that goes back to the peer as one readable answer.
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
        if (!received.starts_with(CommandMessage(*message.command))) {
            std::abort();
        }
    } else {
        const std::string reply = ErrorReply(message.error);
        const ParsedReply back = ParseReply(reply);
        if (reply.size() > kMaxMessageBytes || back.ok || back.reason != message.error) {
            std::abort();
        }
    }
    const ParsedReply reply = ParseReply(received);
    if (reply.ok == !reply.reason.empty() || reply.reason.size() > kMaxMessageBytes) {
        std::abort();
    }
    return 0;
}

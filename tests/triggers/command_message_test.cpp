/*
 * Tests the line protocol for remote commands and their replies. CommandMessage builds a request,
 * and ParseCommandMessage reads it back into a command, an error text and whether the sender waits
 * for the end; MessageComplete tells a reader when enough bytes have arrived to parse. Replies go
 * the other way: OkReply and ErrorReply build one bounded line, ParseReply reads success, reason,
 * detail and the started marker, and ReplyLineLength measures a reply. The cases pin down exact
 * spelling, length limits and character checks, so any change to what is accepted shows up here.
 */
#include "triggers/command_message.h"

#include <gtest/gtest.h>

namespace tavrel::triggers {
namespace {

// Every command the round-trip test covers.
constexpr RemoteCommand kAll[] = {
    RemoteCommand::CaptureItem, RemoteCommand::CaptureRegion, RemoteCommand::CaptureStandard,
    RemoteCommand::ToggleAuto,  RemoteCommand::Show,          RemoteCommand::Quit};

TEST(CommandMessage, EveryCommandReadsBackAsItself) {
    for (const RemoteCommand command : kAll) {
        // Each built message must be one line ending in a new line, complete by MessageComplete's
        // rule, and must parse back without error.
        const std::string message = CommandMessage(command);
        ASSERT_FALSE(message.empty());
        EXPECT_EQ(message.back(), '\n');
        EXPECT_TRUE(MessageComplete(message));
        const ParsedMessage parsed = ParseCommandMessage(message);
        EXPECT_EQ(parsed.command, command) << message;
        EXPECT_TRUE(parsed.error.empty());
    }
}

// received holds the raw bytes; command is empty when parsing must reject them, error names the
// reason, and waitForEnd is the flag the parse must report.
struct MessageCase {
    std::string received;
    std::optional<RemoteCommand> command;
    const char* error = "";
    bool waitForEnd = false;
};

// Prints at most 40 bytes of the input, so long cases stay readable in failure output.
void PrintTo(const MessageCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.received.substr(0, 40));
}

class MessageParsing : public ::testing::TestWithParam<MessageCase> {};

TEST_P(MessageParsing, TakesOnlyWhatIsSpelledExactly) {
    const MessageCase& c = GetParam();
    const ParsedMessage parsed = ParseCommandMessage(c.received);
    EXPECT_EQ(parsed.command, c.command);
    EXPECT_EQ(parsed.error, c.error);
    EXPECT_EQ(parsed.waitForEnd, c.waitForEnd);
}

// 255 letters and a new line get through to be rejected as an unknown command, while 256 letters
// are too long with or without a new line, even when a valid line follows. Bytes after the first
// line are not checked. A carriage return, a NUL or bytes above 127 are unreadable characters, and
// a wrong case, stray spaces or extra words give unknown commands or the capture error. Only a
// region or item capture may take wait.
INSTANTIATE_TEST_SUITE_P(
    Received, MessageParsing,
    ::testing::Values(
        MessageCase{"capture region\n", RemoteCommand::CaptureRegion},
        // What follows the first line is not read.
        MessageCase{"show\nquit\n", RemoteCommand::Show},
        MessageCase{"quit\n\xff\xfe", RemoteCommand::Quit},
        MessageCase{std::string(255, 'a') + "\n", std::nullopt, "unknown command"},
        MessageCase{"show", std::nullopt, "message not ended by a new line"},
        MessageCase{"", std::nullopt, "message not ended by a new line"},
        MessageCase{std::string(256, 'a'), std::nullopt, "message too long"},
        MessageCase{std::string(300, 'a') + "\n", std::nullopt, "message too long"},
        MessageCase{std::string(256, 'a') + "\nshow\n", std::nullopt, "message too long"},
        MessageCase{"\n", std::nullopt, "empty message"},
        MessageCase{"show\r\n", std::nullopt, "message with unreadable characters"},
        MessageCase{std::string("sh\0w\n", 5), std::nullopt, "message with unreadable characters"},
        MessageCase{"\x80\x81\x82\n", std::nullopt, "message with unreadable characters"},
        MessageCase{"SHOW\n", std::nullopt, "unknown command"},
        MessageCase{" show\n", std::nullopt, "unknown command"},
        MessageCase{"show \n", std::nullopt, "unknown command"},
        MessageCase{"capture\n", std::nullopt, "unknown command"},
        MessageCase{"capture  region\n", std::nullopt, "capture takes standard, region or item"},
        MessageCase{"capture window\n", std::nullopt, "capture takes standard, region or item"},
        MessageCase{"rm -rf /\n", std::nullopt, "unknown command"},
        // Only a region or item capture is waited for to its end.
        MessageCase{"capture region wait\n", RemoteCommand::CaptureRegion, "", true},
        MessageCase{CommandMessage(RemoteCommand::CaptureItem, true), RemoteCommand::CaptureItem,
                    "", true},
        MessageCase{CommandMessage(RemoteCommand::Show, true), RemoteCommand::Show},
        MessageCase{"capture region  wait\n", std::nullopt,
                    "capture takes standard, region or item"},
        MessageCase{"capture standard wait\n", std::nullopt,
                    "capture takes standard, region or item"},
        MessageCase{"show wait\n", std::nullopt, "unknown command"}));

// A message is complete once it holds a new line or reaches kMaxMessageBytes bytes; one byte short
// of that, with no new line, it still waits.
TEST(MessageComplete, WaitsForALineOrTheLimit) {
    EXPECT_FALSE(MessageComplete(""));
    EXPECT_FALSE(MessageComplete("capture reg"));
    EXPECT_FALSE(MessageComplete(std::string(kMaxMessageBytes - 1, 'x')));
    EXPECT_TRUE(MessageComplete(std::string(kMaxMessageBytes, 'x')));
    EXPECT_TRUE(MessageComplete("x\n"));
}

// detail is the text after ok; started marks a started line at the front of the reply.
struct ReplyCase {
    std::string received;
    bool ok;
    const char* reason;
    std::string detail = {};
    bool started = false;
};

void PrintTo(const ReplyCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.received.substr(0, 40));
}

class ReplyParsing : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(ReplyParsing, TellsSuccessFromItsReason) {
    const ReplyCase& c = GetParam();
    const ParsedReply reply = ParseReply(c.received);
    EXPECT_EQ(reply.ok, c.ok);
    EXPECT_EQ(reply.reason, c.reason);
    EXPECT_EQ(reply.detail, c.detail);
    EXPECT_EQ(reply.started, c.started);
}

// Only the first line is read, so "started\nok\n" reports started but not success. Details are
// escaped: OkReply carries a path with a new line or a % intact, and a % with a short or non-hex
// tail makes the answer unreadable. A reply of kMaxReplyBytes bytes without a new line is too
// long.
INSTANTIATE_TEST_SUITE_P(
    Received, ReplyParsing,
    ::testing::Values(
        ReplyCase{"ok\n", true, ""}, ReplyCase{OkReply(), true, ""},
        ReplyCase{"started\nok\n", false, "", "", true},
        ReplyCase{"ok /home/u/Screenshot0.jpg\n", true, "", "/home/u/Screenshot0.jpg"},
        // A path of any bytes, a new line or "%" in it, comes back whole.
        ReplyCase{OkReply("/home/u/Imagens/Captura\xc3\xa3 100%\n.png"), true, "",
                  "/home/u/Imagens/Captura\xc3\xa3 100%\n.png"},
        ReplyCase{"ok /a%2\n", false, "unreadable answer"},
        ReplyCase{"ok /a%zz\n", false, "unreadable answer"},
        ReplyCase{"error busy\n", false, "busy"},
        ReplyCase{ErrorReply("unknown command"), false, "unknown command"},
        ReplyCase{"ok", false, "unreadable answer (message not ended by a new line)"},
        ReplyCase{"error \n", false, "unreadable answer"},
        ReplyCase{"okay\n", false, "unreadable answer"},
        ReplyCase{"started \n", false, "unreadable answer"},
        ReplyCase{"ok \x01\n", false, "unreadable answer (message with unreadable characters)"},
        ReplyCase{std::string(kMaxReplyBytes, 'e'), false,
                  "unreadable answer (message too long)"}));

TEST(Replies, AreOneBoundedLineWhateverTheyCarry) {
    // A reason with a new line, a control byte and 500 more bytes must still fit on one line and
    // come back whole from ParseReply.
    const std::string reason = std::string("bad\nline\x01") + std::string(500, 'x');
    const std::string reply = ErrorReply(reason);
    EXPECT_EQ(reply.find('\n'), reply.size() - 1);
    EXPECT_EQ(ParseReply(reply).reason, reason);
    // Content of kMaxReplyBytes bytes is cut, so that the whole reply, new line included, stays
    // within the limit and ReplyLineLength counts all of it.
    for (const std::string& huge : {ErrorReply(std::string(kMaxReplyBytes, '\xff')),
                                    OkReply(std::string(kMaxReplyBytes, 'p'))}) {
        EXPECT_LE(huge.size(), kMaxReplyBytes);
        EXPECT_EQ(huge.find('\n'), huge.size() - 1);
        EXPECT_EQ(ReplyLineLength(huge), huge.size());
    }
}

} // namespace
} // namespace tavrel::triggers

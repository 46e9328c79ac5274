#include "triggers/command_message.h"

#include <gtest/gtest.h>

namespace tavrel::triggers {
namespace {

constexpr RemoteCommand kAll[] = {
    RemoteCommand::CaptureItem, RemoteCommand::CaptureRegion, RemoteCommand::CaptureStandard,
    RemoteCommand::ToggleAuto,  RemoteCommand::Show,          RemoteCommand::Quit};

TEST(CommandMessage, EveryCommandReadsBackAsItself) {
    for (const RemoteCommand command : kAll) {
        const std::string message = CommandMessage(command);
        ASSERT_FALSE(message.empty());
        EXPECT_EQ(message.back(), '\n');
        EXPECT_TRUE(MessageComplete(message));
        const ParsedMessage parsed = ParseCommandMessage(message);
        EXPECT_EQ(parsed.command, command) << message;
        EXPECT_TRUE(parsed.error.empty());
    }
}

struct MessageCase {
    std::string received;
    std::optional<RemoteCommand> command;
    const char* error = "";
};

void PrintTo(const MessageCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.received.substr(0, 40));
}

class MessageParsing : public ::testing::TestWithParam<MessageCase> {};

TEST_P(MessageParsing, TakesOnlyWhatIsSpelledExactly) {
    const MessageCase& c = GetParam();
    const ParsedMessage parsed = ParseCommandMessage(c.received);
    EXPECT_EQ(parsed.command, c.command);
    EXPECT_EQ(parsed.error, c.error);
}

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
        MessageCase{"rm -rf /\n", std::nullopt, "unknown command"}));

TEST(MessageComplete, WaitsForALineOrTheLimit) {
    EXPECT_FALSE(MessageComplete(""));
    EXPECT_FALSE(MessageComplete("capture reg"));
    EXPECT_FALSE(MessageComplete(std::string(kMaxMessageBytes - 1, 'x')));
    EXPECT_TRUE(MessageComplete(std::string(kMaxMessageBytes, 'x')));
    EXPECT_TRUE(MessageComplete("x\n"));
}

struct ReplyCase {
    std::string received;
    bool ok;
    const char* reason;
};

class ReplyParsing : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(ReplyParsing, TellsSuccessFromItsReason) {
    const ReplyCase& c = GetParam();
    const ParsedReply reply = ParseReply(c.received);
    EXPECT_EQ(reply.ok, c.ok);
    EXPECT_EQ(reply.reason, c.reason);
}

INSTANTIATE_TEST_SUITE_P(
    Received, ReplyParsing,
    ::testing::Values(ReplyCase{"ok\n", true, ""}, ReplyCase{OkReply(), true, ""},
                      ReplyCase{"error busy\n", false, "busy"},
                      ReplyCase{ErrorReply("unknown command"), false, "unknown command"},
                      ReplyCase{"ok", false, "unreadable answer (message not ended by a new line)"},
                      ReplyCase{"error \n", false, "unreadable answer"},
                      ReplyCase{"okay\n", false, "unreadable answer"},
                      ReplyCase{std::string(400, 'e'), false,
                                "unreadable answer (message too long)"}));

TEST(ErrorReply, IsOneBoundedLineWhateverTheReason) {
    const std::string reply = ErrorReply(std::string("bad\nline\x01") + std::string(500, 'x'));
    EXPECT_LE(reply.size(), kMaxMessageBytes);
    EXPECT_EQ(reply.find('\n'), reply.size() - 1);
    const ParsedReply parsed = ParseReply(reply);
    EXPECT_FALSE(parsed.ok);
    EXPECT_EQ(parsed.reason.rfind("bad?line?xxx", 0), 0u) << parsed.reason;
}

} // namespace
} // namespace tavrel::triggers

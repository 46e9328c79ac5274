/*
 * These tests run the command-line parser over argument lists given as data, one case per list.
 * Each case states the expected action, remote command, timeout, wait flag and, for rejected
 * lines, a piece that the error text must contain. A separate test checks that the usage text
 * mentions every option the parser takes.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

namespace tavrel::app {
namespace {

using Action = CommandLine::Action;
using triggers::RemoteCommand;

// One row of the table. Fields that a case leaves out mean no command, no timeout, no waiting and
// no error text to look for.
struct LineCase {
    std::vector<std::string> arguments;
    Action action;
    std::optional<RemoteCommand> command = std::nullopt;
    // This text only matters for Invalid cases. An empty piece is found in any error.
    const char* errorPart = ""; // part of the reason, for Invalid
    std::optional<int> timeoutSeconds = std::nullopt;
    bool waitForEnd = false;
};

// gtest uses this function to print a case in failure output, so a failing case shows its argument
// list and not raw bytes.
void PrintTo(const LineCase& c, std::ostream* os) {
    *os << "[";
    for (const auto& a : c.arguments) {
        *os << " \"" << a << "\"";
    }
    *os << " ]";
}

class CommandLineParsing : public ::testing::TestWithParam<LineCase> {};

// Every field of the result is compared for every case, so a case also proves that nothing else
// was set.
TEST_P(CommandLineParsing, GivesTheActionAndCommand) {
    const LineCase& c = GetParam();
    const CommandLine line = ParseCommandLine(c.arguments);
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.command, c.command);
    EXPECT_EQ(line.timeoutSeconds, c.timeoutSeconds);
    EXPECT_EQ(line.waitForEnd, c.waitForEnd);
    if (c.action == Action::Invalid) {
        // An Invalid line must explain itself on a single line. Other actions must leave the error
        // empty.
        EXPECT_NE(line.error.find(c.errorPart), std::string::npos) << line.error;
        EXPECT_EQ(line.error.find('\n'), std::string::npos) << "one line: " << line.error;
    } else {
        EXPECT_TRUE(line.error.empty()) << line.error;
    }
}

// Cases with a default command and timeout only state the action. Cases that need later fields
// spell out every field before them.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineParsing,
    ::testing::Values(
        LineCase{{}, Action::Start},
        LineCase{{"--capture", "standard"}, Action::Command, RemoteCommand::CaptureStandard},
        LineCase{{"--capture", "region"}, Action::Command, RemoteCommand::CaptureRegion},
        LineCase{{"--capture", "item"}, Action::Command, RemoteCommand::CaptureItem},
        LineCase{{"--capture=region"}, Action::Command, RemoteCommand::CaptureRegion},
        LineCase{{"--auto"}, Action::Command, RemoteCommand::ToggleAuto},
        LineCase{{"--show"}, Action::Command, RemoteCommand::Show},
        LineCase{{"--quit"}, Action::Command, RemoteCommand::Quit},
        LineCase{{"--help"}, Action::Help}, LineCase{{"-h"}, Action::Help},
        LineCase{{"--version"}, Action::Version},
        // Help wins over a command given with it, not over a wrong word.
        LineCase{{"--quit", "--help"}, Action::Help},
        LineCase{{"--help", "--bogus"}, Action::Invalid, std::nullopt, "--bogus"},
        LineCase{{"--capture"}, Action::Invalid, std::nullopt, "standard, region or item"},
        LineCase{{"--capture", "window"}, Action::Invalid, std::nullopt, "\"window\""},
        LineCase{{"--capture="}, Action::Invalid, std::nullopt, "\"\""},
        LineCase{{"--capture", "REGION"}, Action::Invalid, std::nullopt, "\"REGION\""},
        // The value of --capture is taken as such, even when it looks like an option.
        LineCase{{"--capture", "--quit"}, Action::Invalid, std::nullopt, "\"--quit\""},
        LineCase{{"--show", "--quit"}, Action::Invalid, std::nullopt, "one command"},
        LineCase{{"--auto", "--auto"}, Action::Invalid, std::nullopt, "one command"},
        LineCase{{"-platform", "xcb"}, Action::Invalid, std::nullopt, "-platform"},
        LineCase{{"--Show"}, Action::Invalid, std::nullopt, "--Show"},
        LineCase{{"capture"}, Action::Invalid, std::nullopt, "unexpected argument"},
        LineCase{{""}, Action::Invalid, std::nullopt, "unexpected argument"},
        LineCase{{"--capture", "standard", "--timeout", "2"},
                 Action::Command,
                 RemoteCommand::CaptureStandard,
                 "",
                 2},
        LineCase{{"--timeout=30", "--quit"}, Action::Command, RemoteCommand::Quit, "", 30},
        LineCase{{"--timeout", "5"}, Action::Start, std::nullopt, "", 5},
        LineCase{{"--timeout"}, Action::Invalid, std::nullopt, "whole seconds"},
        LineCase{{"--timeout", "0"}, Action::Invalid, std::nullopt, "whole seconds"},
        LineCase{{"--timeout", "1.5"}, Action::Invalid, std::nullopt, "whole seconds"},
        LineCase{{"--timeout", "99999999999"}, Action::Invalid, std::nullopt, "whole seconds"},
        LineCase{{"--timeout=-1"}, Action::Invalid, std::nullopt, "whole seconds"},
        LineCase{{"--wait", "--capture", "region"},
                 Action::Command,
                 RemoteCommand::CaptureRegion,
                 "",
                 std::nullopt,
                 true},
        LineCase{{"--wait"}, Action::Invalid, std::nullopt, "--wait goes with --capture"},
        LineCase{{"--show", "--wait"}, Action::Invalid, std::nullopt, "--wait goes with"}));

TEST(Usage, NamesEveryOptionTheParserTakes) {
    const std::string usage = UsageText("tavrel-screenshot");
    // rfind with a start position of 0 checks that the usage text begins with this exact line.
    EXPECT_EQ(usage.rfind("Usage: tavrel-screenshot [COMMAND]\n", 0), 0u);
    for (const char* option : {"--capture standard", "--capture region", "--capture item", "--auto",
                               "--show", "--quit", "--timeout", "--wait", "--help", "--version"}) {
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
    EXPECT_EQ(usage.back(), '\n');
}

} // namespace
} // namespace tavrel::app

#pragma once

#include "triggers/command_message.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel::app {

// What the program was asked to do on its command line.
struct CommandLine {
    enum class Action {
        Start,   // no arguments: start, or bring up the running program
        Command, // one command for the running program (or a new one)
        Help,
        Version,
        Invalid, // error says why, in one line
    };
    Action action = Action::Start;
    std::optional<triggers::RemoteCommand> command;
    std::string error;
    // --timeout: how long to wait for the running program to take the
    // command up.
    std::optional<int> timeoutSeconds;
    // --wait: a region or item capture command ends when the capture does.
    bool waitForEnd = false;
};

// arguments: the command line without the program's own name.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The usage text, ended by a new line.
std::string UsageText(std::string_view programName);

} // namespace tavrel::app

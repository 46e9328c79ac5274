#include "app/command_line.h"

namespace tavrel::app {
namespace {

using triggers::RemoteCommand;

std::optional<RemoteCommand> CaptureKind(std::string_view kind) {
    if (kind == "standard") {
        return RemoteCommand::CaptureStandard;
    }
    if (kind == "region") {
        return RemoteCommand::CaptureRegion;
    }
    if (kind == "item") {
        return RemoteCommand::CaptureItem;
    }
    return std::nullopt;
}

CommandLine Invalid(std::string error) {
    return CommandLine{CommandLine::Action::Invalid, std::nullopt, std::move(error)};
}

} // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    bool help = false;
    bool version = false;
    std::optional<RemoteCommand> command;
    int commands = 0;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        std::optional<RemoteCommand> found;
        if (argument == "--help" || argument == "-h") {
            help = true;
        } else if (argument == "--version") {
            version = true;
        } else if (argument == "--auto") {
            found = RemoteCommand::ToggleAuto;
        } else if (argument == "--show") {
            found = RemoteCommand::Show;
        } else if (argument == "--quit") {
            found = RemoteCommand::Quit;
        } else if (argument == "--capture" || argument.starts_with("--capture=")) {
            std::string kind;
            if (argument == "--capture") {
                if (i + 1 == arguments.size()) {
                    return Invalid("--capture needs standard, region or item");
                }
                kind = arguments[++i];
            } else {
                kind = argument.substr(std::string_view("--capture=").size());
            }
            found = CaptureKind(kind);
            if (!found) {
                return Invalid("--capture takes standard, region or item, not \"" + kind + "\"");
            }
        } else if (argument.starts_with("-")) {
            return Invalid("unknown option \"" + argument + "\"");
        } else {
            return Invalid("unexpected argument \"" + argument + "\"");
        }
        if (found) {
            command = found;
            ++commands;
        }
    }
    if (help) {
        return CommandLine{CommandLine::Action::Help, std::nullopt, {}};
    }
    if (version) {
        return CommandLine{CommandLine::Action::Version, std::nullopt, {}};
    }
    if (commands > 1) {
        return Invalid("one command at a time");
    }
    if (command) {
        return CommandLine{CommandLine::Action::Command, command, {}};
    }
    return CommandLine{};
}

std::string UsageText(std::string_view programName) {
    const std::string name(programName);
    return "Usage: " + name + " [COMMAND]\n" +
           "Without a command, starts the program, or brings up the window of the one\n"
           "already running on this display.\n"
           "\n"
           "Commands go to the program running on this display; where none runs, one\n"
           "is started hidden in the notification area to carry them out (not for --quit).\n"
           "  --capture standard  capture the screen or the active window\n"
           "  --capture region    drag a rectangle on the frozen screen\n"
           "  --capture item      pick a window or control with the target\n"
           "  --auto              arm or disarm the automatic capture's timer: armed, it\n"
           "                      starts with the next standard capture\n"
           "  --show              bring up the window\n"
           "  --quit              end the running program, saving its options\n"
           "  --help              print this help\n"
           "  --version           print the version\n";
}

} // namespace tavrel::app

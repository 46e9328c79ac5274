/*
 * Turns the argument list into one CommandLine value, and supplies the usage text.
 * ParseCommandLine scans the arguments once. Each recognised option either sets a flag or names a
 * command, and the first bad argument ends the parse with an Invalid result. After the scan, the
 * checks are applied in a fixed order: help, then version, then the number of commands, then
 * whether --wait has a capture command to go with it.
 */
#include "app/command_line.h"

namespace tavrel::app {
namespace {

using triggers::RemoteCommand;

// The match is exact and case-sensitive. Any other text gives nullopt, and the caller quotes that
// text in its error.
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

// An Invalid result carries no command and no timeout, only the one-line error.
CommandLine Invalid(std::string error) {
    return CommandLine{CommandLine::Action::Invalid, std::nullopt, std::move(error), {}};
}

// Whole seconds from 1 to a day.
std::optional<int> Seconds(std::string_view text) {
    // Allowing at most five characters keeps the running value at or below 99999, so the int
    // cannot overflow. Leading zeros count toward the five: "00060" gives 60, but "000060" is
    // rejected.
    if (text.empty() || text.size() > 5) {
        return std::nullopt;
    }
    int value = 0;
    for (const char c : text) {
        // Signs, spaces and decimal points all fail here, so "-5" and "1.5" are refused.
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    // Example: "86400" is accepted, while "86401" and "0" fall outside the range and are refused.
    if (value < 1 || value > 86400) {
        return std::nullopt;
    }
    return value;
}

// The value of "--name VALUE" or "--name=VALUE"; i moves past it.
std::optional<std::string> OptionValue(const std::vector<std::string>& arguments, std::size_t& i,
                                       std::string_view name) {
    // Precondition: the argument is either exactly name or name followed by "=". For
    // "--timeout=30", substr(10) yields "30". For "--timeout=", it yields an empty value, which is
    // then refused.
    const std::string& argument = arguments[i];
    if (argument == name) {
        // The separate form as the last argument has no value to take.
        if (i + 1 == arguments.size()) {
            return std::nullopt;
        }
        // Incrementing i consumes the value, so the loop does not read it as an option. The value
        // may start with "-": in "--timeout --help", "--help" becomes the value and fails as
        // seconds.
        return arguments[++i];
    }
    return argument.substr(name.size() + 1);
}

} // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    bool help = false;
    bool version = false;
    std::optional<RemoteCommand> command;
    std::optional<int> timeout;
    bool wait = false;
    int commands = 0;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        std::optional<RemoteCommand> found;
        // Help and version only set flags. Every later argument is still checked, so a bad
        // argument anywhere still makes the result Invalid.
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
        } else if (argument == "--wait") {
            wait = true;
        } else if (argument == "--timeout" || argument.starts_with("--timeout=")) {
            const auto value = OptionValue(arguments, i, "--timeout");
            // A repeated --timeout is allowed, and the last one wins.
            timeout = value ? Seconds(*value) : std::nullopt;
            if (!timeout) {
                return Invalid("--timeout takes whole seconds, from 1 to 86400");
            }
        } else if (argument == "--capture" || argument.starts_with("--capture=")) {
            const auto value = OptionValue(arguments, i, "--capture");
            if (!value) {
                return Invalid("--capture needs standard, region or item");
            }
            const std::string& kind = *value;
            found = CaptureKind(kind);
            if (!found) {
                return Invalid("--capture takes standard, region or item, not \"" + kind + "\"");
            }
        } else if (argument.starts_with("-")) {
            return Invalid("unknown option \"" + argument + "\"");
        } else {
            return Invalid("unexpected argument \"" + argument + "\"");
        }
        // Each occurrence counts, including repeats, so "--show --show" counts as two commands and
        // is refused.
        if (found) {
            command = found;
            ++commands;
        }
    }
    // Help wins over everything after a clean scan, including several commands or a stray --wait.
    // Version comes next.
    if (help) {
        return CommandLine{CommandLine::Action::Help, std::nullopt, {}, {}};
    }
    if (version) {
        return CommandLine{CommandLine::Action::Version, std::nullopt, {}, {}};
    }
    if (commands > 1) {
        return Invalid("one command at a time");
    }
    // An empty optional compares unequal to every enumerator, so having no command counts as no
    // capture.
    const bool capture = command == RemoteCommand::CaptureRegion ||
                         command == RemoteCommand::CaptureItem ||
                         command == RemoteCommand::CaptureStandard;
    // This also rejects --wait given on its own, with no command at all.
    if (wait && !capture) {
        return Invalid("--wait goes with --capture");
    }
    if (command) {
        // The timeout goes along with the command. waitForEnd is only ever set here, for capture
        // commands.
        return CommandLine{CommandLine::Action::Command, command, {}, timeout, wait};
    }
    // --timeout on its own is accepted and kept for a plain start.
    return CommandLine{CommandLine::Action::Start, std::nullopt, {}, timeout};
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
           "                      --capture standard ends when the capture does and prints\n"
           "                      the path of the file written; one that writes none ends\n"
           "                      with status 1 and why. --capture region and item end\n"
           "                      once the frozen screen or the picker is up, as the user\n"
           "                      has the capture in hand (a start that finds no program\n"
           "                      running becomes it, and prints nothing).\n"
           "  --wait              with --capture region or item: end when the user has\n"
           "                      chosen (printing the file's path) or cancelled (status\n"
           "                      1), or after 5 minutes\n"
           "  --auto              switch the automatic capture on or off\n"
           "  --show              bring up the window\n"
           "  --quit              end the running program, saving its options\n"
           "  --timeout SECONDS   how long to wait for the running program to take the\n"
           "                      command up (15 seconds); one it has not taken up by\n"
           "                      then is not carried out later\n"
           "  --help              print this help\n"
           "  --version           print the version\n";
}

} // namespace tavrel::app

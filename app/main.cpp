#include "app/command_line.h"
#include "app/end_signals.h"
#include "app/first_capture_preparation.h"
#include "app/frm_main.h"
#include "app/instance_channel.h"
#include "app/instance_channel_keeper.h"
#include "platform/loader.h"
#include "triggers/command_listener.h"
#include "ui/program_info.h"

#include <QApplication>
#include <QSessionManager>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <unistd.h>

namespace {

using tavrel::app::CommandLine;
using tavrel::triggers::RemoteCommand;

// A program that is starting up may keep a connection waiting until its
// window is built; under the sanitizers that takes seconds.
constexpr int kConnectTimeoutMs = 5000;
constexpr int kTakeUpTimeoutMs = 15000;
// A region or item capture waits for the user to choose; past this the
// start ends, the capture going on without it.
constexpr int kOutcomeTimeoutMs = 5 * 60 * 1000;

std::string ProgramName(const char* argv0) {
    const std::string name = argv0 != nullptr ? argv0 : "";
    const std::size_t slash = name.rfind('/');
    const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    return base.empty() ? "tavrel-screenshot" : base;
}

const char* Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

} // namespace

int main(int argc, char** argv) {
    const std::string name = ProgramName(argc > 0 ? argv[0] : nullptr);
    const CommandLine line = tavrel::app::ParseCommandLine(
        std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
    switch (line.action) {
    case CommandLine::Action::Help:
        std::fputs(tavrel::app::UsageText(name).c_str(), stdout);
        return 0;
    case CommandLine::Action::Version:
        std::printf("Tavrel Screenshot %s\n",
                    tavrel::ui::VersionText(tavrel::ui::ProgramVersion()).c_str());
        return 0;
    case CommandLine::Action::Invalid:
        std::fprintf(stderr, "%s: %s\n%s", name.c_str(), line.error.c_str(),
                     tavrel::app::UsageText(name).c_str());
        return 2;
    case CommandLine::Action::Start:
    case CommandLine::Action::Command:
        break;
    }

    // A start without a command brings up the running program's window.
    const RemoteCommand command = line.command.value_or(RemoteCommand::Show);
    std::unique_ptr<tavrel::app::ListeningChannel> channel;
    std::string channelProblem;
    const auto place = tavrel::app::FindChannelPlace({std::getenv("XDG_RUNTIME_DIR"),
                                                      std::getenv("XDG_CACHE_HOME"),
                                                      std::getenv("HOME"), std::getenv("TMPDIR")},
                                                     Environment("DISPLAY"));
    if (!place.note.empty()) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), place.note.c_str());
    }
    if (place.place) {
        auto claim = tavrel::app::ClaimChannel(*place.place, kConnectTimeoutMs);
        if (claim.connected.valid()) {
            const auto answer = tavrel::app::SendCommand(
                claim.connected.get(), command, line.waitForEnd,
                line.timeoutSeconds ? *line.timeoutSeconds * 1000 : kTakeUpTimeoutMs,
                kOutcomeTimeoutMs);
            if (!answer.ok) {
                std::fprintf(stderr, "%s: %s\n", name.c_str(), answer.reason.c_str());
                return 1;
            }
            if (!answer.detail.empty()) {
                std::printf("%s\n", answer.detail.c_str());
            }
            return 0;
        }
        if (claim.unanswered) {
            std::fprintf(stderr, "%s: %s\n", name.c_str(), claim.error.c_str());
            return 1;
        }
        channel = std::move(claim.listening);
        channelProblem = claim.error;
    } else {
        channelProblem = place.error;
    }
    if (!channel) {
        if (line.command) {
            // Without the channel there is no telling whether a program
            // runs; a second one would double every capture key.
            std::fprintf(stderr, "%s: cannot reach the running program: %s\n", name.c_str(),
                         channelProblem.c_str());
            return 1;
        }
        std::fprintf(stderr, "%s: later starts cannot reach this one: %s\n", name.c_str(),
                     channelProblem.c_str());
    }
    if (line.command == RemoteCommand::Quit) {
        return 0; // none runs
    }
    // From here on this is the program that runs: an end asked for at any
    // moment of the start-up that follows is kept for the event loop.
    tavrel::app::CatchEndSignals();

    // The image library encodes on worker threads, and glibc gives each new
    // thread an arena of its own; in a program that stays resident those
    // arenas keep the memory of past captures. Captures are one at a time,
    // so one arena costs no speed. A user's own setting wins.
    if (std::getenv("MALLOC_ARENA_MAX") == nullptr) {
        mallopt(M_ARENA_MAX, 1);
    }
    // A capture's buffers are megabytes. By default glibc maps the first of
    // that size fresh, then raises its limits and takes the next ones from
    // the heap, fresh again, so the second and third captures after start
    // each pay some 50 ms of page faults here. Fixed limits above a full-HD
    // capture's buffers keep them in the heap from the first capture on and
    // reuse them warm, holding no more than the raised limits would.
    if (std::getenv("MALLOC_MMAP_THRESHOLD_") == nullptr &&
        std::getenv("MALLOC_TRIM_THRESHOLD_") == nullptr &&
        std::getenv("GLIBC_TUNABLES") == nullptr) {
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
    }

    // The image library loads its optional loader modules (ImageMagick,
    // poppler, HEIF, JPEG XL, OpenSlide) from below its home folder, which
    // costs the first capture some 20 ms and their memory for the whole run;
    // the program only writes, with savers the library has built in. Pointing
    // its home at the program folder, where no modules are, skips them. Set
    // here, while no other thread can read the environment.
    if (const auto folder = tavrel::ui::ProgramFolder()) {
        ::setenv("VIPSHOME", folder->c_str(), 0);
    }

    // The toolkit gets no arguments: every option was this program's own.
    int toolkitArgc = std::min(argc, 1);
    QApplication application(toolkitArgc, argv);
    application.setApplicationName(QStringLiteral("Tavrel Screenshot"));
    // Hidden in the notification area the program has no window open; only
    // closing the main window ends it.
    application.setQuitOnLastWindowClosed(false);

    // Reads the pipe the signal handlers write to; a request may already
    // wait in it.
    tavrel::app::EndSignals endSignals;
    // Until the event loop runs, a request only closes what waits for a
    // click (a start-up message); the loop's first turn then ends the program.
    bool running = false;
    const tavrel::platform::Environment environment =
        tavrel::platform::CurrentEnvironment(QGuiApplication::platformName().toStdString());
    tavrel::platform::Backend backend = tavrel::platform::LoadBackend(environment);
    // Owned by the window from here on, for as long as the program runs.
    tavrel::platform::Display& display = *backend.display;
    tavrel::app::frmMain window(std::move(backend),
                                tavrel::platform::LoadWindowSystem(environment));
    QObject::connect(&endSignals, &tavrel::app::EndSignals::endRequested, &window,
                     [&window, &running] {
                         tavrel::app::DismissModalWindows();
                         if (running) {
                             window.EndOnRequest();
                         }
                     });
    // A desktop session manager asks before it ends the session; the window
    // may then be closed, or the program simply ended.
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &window,
                     [&window](QSessionManager&) { window.autosave().Flush(); });
    // Nothing was read yet, so there is nothing to keep.
    if (tavrel::app::EndWasRequested()) {
        return 0;
    }
    // A command starts the program hidden, as a helper of the desktop.
    if (!window.Load(line.command.has_value())) {
        return 1;
    }
    // The loop's first turn: quitting works only from here on, and a request
    // that came while starting up (perhaps read already by the start-up's own
    // event processing) ends the program now, its options written.
    QTimer::singleShot(0, &window, [&window, &running] {
        running = true;
        if (tavrel::app::EndWasRequested()) {
            window.EndOnRequest();
        }
    });
    std::unique_ptr<tavrel::triggers::CommandListener> listener;
    std::unique_ptr<tavrel::app::ChannelKeeper> keeper;
    if (channel) {
        listener = std::make_unique<tavrel::triggers::CommandListener>(
            channel->fd(), ::getuid(),
            [&window](RemoteCommand remote, bool waitForEnd,
                      tavrel::triggers::CommandListener::Answer answer) {
                window.RunCommand(remote, std::move(answer), waitForEnd);
            });
        keeper = std::make_unique<tavrel::app::ChannelKeeper>(
            *channel, *listener, [&name](const std::string& problem) {
                std::fprintf(stderr, "%s: later starts may not reach this one: %s\n", name.c_str(),
                             problem.c_str());
            });
    } else {
        QTimer::singleShot(0, &window, [&window, channelProblem] {
            tavrel::app::TellChannelProblem(&window, channelProblem);
        });
    }
    if (line.command) {
        QTimer::singleShot(0, &window, [&window, command] { window.RunCommand(command); });
    }
    tavrel::app::FirstCapturePreparation preparation(window, display);
    return application.exec();
}

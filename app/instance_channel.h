#pragma once

#include "triggers/command_message.h"
#include "ui/file_descriptor.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace tavrel::app {

// One running program per user and display: the first start listens on a
// Unix socket in the user's runtime folder, later starts hand it their
// command there and end.

// The file name, without extension, of the channel of a display. Display
// names that differ only in the screen (":0" and ":0.0") share the program,
// as they share the keyboard. Only letters, digits and "-" come from the
// name; any other byte is written as "_" and two hex digits, so that the
// environment can put no "/" nor ".." into a path.
std::string ChannelName(std::string_view display);

// Where the channel of a display is. The running program holds the lock file
// for as long as it runs: that, not the socket file, tells later starts that
// a program runs, so that removing the socket cannot bring a second one up.
struct ChannelPlace {
    std::string folder; // holds the socket; empty until there is one
    std::string socket;
    std::string lock;
    // Without a runtime folder: the file in the user's own cache folder that
    // names the private folder made for the socket under tmpFolder. No other
    // user can make that name theirs first, as they could a fixed name in
    // a shared folder; and a home on a network file system, which may hold
    // no socket and whose path may be too long for one, holds only this name
    // and the lock (both named after the computer, as the home may be shared
    // by several).
    std::string record;
    std::string tmpFolder;
    std::string name; // the socket's file name without extension
};

struct ChannelPlaceResult {
    std::optional<ChannelPlace> place;
    std::string error;
    // Why the runtime folder was passed over, when it was.
    std::string note;
};

// The environment that chooses the place: $XDG_RUNTIME_DIR, $XDG_CACHE_HOME,
// $HOME, $TMPDIR (each null or empty when unset; only absolute paths count).
struct ChannelEnvironment {
    const char* runtimeFolder = nullptr;
    const char* cacheFolder = nullptr;
    const char* homeFolder = nullptr;
    const char* tmpFolder = nullptr;
};

// The runtime folder when it is set and the user's alone; otherwise the
// record in "tavrel-screenshot" in the cache folder ($XDG_CACHE_HOME, or
// .cache in the home folder), which is made, or put right when it is the
// user's own but open to others.
ChannelPlaceResult FindChannelPlace(const ChannelEnvironment& environment,
                                    std::string_view display);

// Empty when the folder is a folder (not a link to one), owned by uid, that
// no group or other user can enter; otherwise what is wrong with it.
std::string PrivateFolderProblem(const std::string& folder, uid_t uid);

// The running program's end of the channel: a non-blocking listening socket
// and the lock. Removes its socket file when it goes, unless another start
// has replaced it.
class ListeningChannel {
  public:
    ListeningChannel(ui::FileDescriptor socket, ui::FileDescriptor lock, ChannelPlace place,
                     dev_t device, ino_t inode);
    ~ListeningChannel();
    ListeningChannel(const ListeningChannel&) = delete;
    ListeningChannel& operator=(const ListeningChannel&) = delete;

    int fd() const { return socket_.get(); }
    const ChannelPlace& place() const { return place_; }
    // The folders whose changes may have taken the socket, the lock or the
    // record away.
    std::vector<std::string> folders() const;

    // Puts back what was removed of the channel while the program runs (the
    // socket, its folder, the lock file, the record), so that later starts
    // reach this program rather than starting another. When the socket is
    // new, fd() is the new one and the old one is handed back, to be closed
    // once what waits on it is served; problem says what could not be put
    // back.
    struct Renewal {
        ui::FileDescriptor oldSocket;
        std::string problem;
    };
    Renewal Renew();

  private:
    ui::FileDescriptor socket_;
    ui::FileDescriptor lock_;
    ChannelPlace place_;
    dev_t device_;
    ino_t inode_;
};

// The outcome of a start: it listens (it is the running program), or it is
// connected to the program that runs, or neither (error says why).
struct ChannelClaim {
    std::unique_ptr<ListeningChannel> listening;
    ui::FileDescriptor connected;
    std::string error;
    // A program runs but accepts nothing (stopped, or hung), or holds the
    // lock without listening: starting another would double every capture
    // key once it goes on.
    bool unanswered = false;
};

// How long a start waits for a program that holds the lock to listen (one
// that is starting, or putting back its removed socket).
inline constexpr int kTakeOverWaitMs = 3000;

// Connects to the running program, else (no socket, or a socket nobody
// listens on, left by a program that crashed) takes the lock and listens in
// its place. connectTimeoutMs bounds the wait on a program too busy to
// accept; no lock is ever waited for longer than takeOverWaitMs.
ChannelClaim ClaimChannel(const ChannelPlace& place, int connectTimeoutMs,
                          int takeOverWaitMs = kTakeOverWaitMs);

struct CommandAnswer {
    bool ok = false;
    bool started = false; // the program took the command up
    std::string reason;   // why not, when not ok
    std::string detail;   // what an ok carries: a capture's file
};

// Sends a command on a connected channel and waits for the answer: up to
// takeUpTimeoutMs for the program to take it up (a command it has not taken
// up by then is dropped when it gets to it, as this end has gone), then up
// to outcomeTimeoutMs for its outcome.
CommandAnswer SendCommand(int connected, triggers::RemoteCommand command, bool waitForEnd,
                          int takeUpTimeoutMs, int outcomeTimeoutMs);

} // namespace tavrel::app

#pragma once

#include "triggers/command_message.h"
#include "ui/file_descriptor.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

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

struct ChannelPlace {
    std::string folder;
    std::string socket;
    std::string lock; // next to the socket, held while a start claims it
};

struct ChannelPlaceResult {
    std::optional<ChannelPlace> place;
    std::string error;
};

// runtimeFolder: $XDG_RUNTIME_DIR. Where it is unset or not an absolute path,
// a folder "tavrel-screenshot-<uid>" is made in tmpFolder ($TMPDIR, "/tmp"
// when that is unset or relative). Either folder must be the user's alone.
ChannelPlaceResult FindChannelPlace(const char* runtimeFolder, const char* tmpFolder,
                                    std::string_view display);

// Empty when the folder is a folder (not a link to one), owned by uid, that
// no group or other user can enter; otherwise what is wrong with it.
std::string PrivateFolderProblem(const std::string& folder, uid_t uid);

// The running program's end of the channel: a non-blocking listening socket.
// Removes its socket file when it goes, unless another start has replaced it.
class ListeningChannel {
  public:
    ListeningChannel(ui::FileDescriptor socket, ChannelPlace place, dev_t device, ino_t inode);
    ~ListeningChannel();
    ListeningChannel(const ListeningChannel&) = delete;
    ListeningChannel& operator=(const ListeningChannel&) = delete;

    int fd() const { return socket_.get(); }
    const ChannelPlace& place() const { return place_; }

  private:
    ui::FileDescriptor socket_;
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
    // A program listens but accepts nothing (stopped, or hung): starting
    // another would double every capture key once it goes on.
    bool unanswered = false;
};

// Connects to the running program, else (no socket, or a socket nobody
// listens on, left by a program that crashed) listens in its place. A lock
// file keeps two starts at the same moment from both listening.
// connectTimeoutMs bounds the wait on a program too busy to accept.
ChannelClaim ClaimChannel(const ChannelPlace& place, int connectTimeoutMs);

struct CommandAnswer {
    bool ok = false;
    std::string reason; // why not, when not ok
};

// Sends a command on a connected channel and waits for the one-line answer.
CommandAnswer SendCommand(int connected, triggers::RemoteCommand command, int timeoutMs);

} // namespace tavrel::app

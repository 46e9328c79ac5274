/*
 * Keeps one running program per display for the user. FindChannelPlace works out where the channel
 * lives: either the runtime folder, or a private folder under the cache whose record file names a
 * private folder holding the socket. ClaimChannel then connects to a program already listening
 * there, or else takes the exclusive lock and listens itself. The lock, not the socket, decides
 * who runs; the socket only carries commands, which SendCommand writes and whose reply lines it
 * reads. The listening side calls Renew to put back a removed lock file, record or socket, and its
 * destructor removes its own socket while it still holds the lock.
 */
#include "app/instance_channel.h"

#include "triggers/peer_user.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace tavrel::app {
namespace {

constexpr std::string_view kPrefix = "tavrel-screenshot-";
// Longer names are replaced by a hash of the display name, so that every
// path stays well inside the socket address.
constexpr std::size_t kLongestName = 64;
// Queue of connections not yet accepted; once it is full, further connects wait until their send
// timeout.
constexpr int kBacklog = 8;
// Pause between tries while the lock holder has not started listening yet.
constexpr int kRetryMs = 50;

std::string ErrnoText(const std::string& what, int error) {
    return what + ": " + std::strerror(error);
}

// ":0.0" and ":0" are the same X server.
std::string_view WithoutScreen(std::string_view display) {
    // The last colon is used, so a host part with colons is kept whole. For example, ":0.0" has
    // its dot at 2 followed only by digits, giving ":0"; ":0." and ":0.x" stay as they are.
    const std::size_t colon = display.rfind(':');
    if (colon == std::string_view::npos) {
        return display;
    }
    const std::size_t dot = display.find('.', colon);
    if (dot == std::string_view::npos || dot + 1 == display.size()) {
        return display;
    }
    for (std::size_t i = dot + 1; i < display.size(); ++i) {
        if (display[i] < '0' || display[i] > '9') {
            return display;
        }
    }
    return display.substr(0, dot);
}

// Writes the lowest hex digits of value, from right to left, in exactly that many places; higher
// digits are dropped. For example, Hex(0x3A, 2) gives "3A".
std::string Hex(std::uint64_t value, int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out(static_cast<std::size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i) {
        out[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
        value >>= 4;
    }
    return out;
}

// Each byte is first mixed in with xor, then multiplied in, so the same name always gives the same
// hash from one start to the next.
std::uint64_t Fnv1a(std::string_view bytes) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    return hash;
}

// The ">=" leaves room for the terminating zero. On false, the address holds only the family.
bool FillAddress(const std::string& path, sockaddr_un* address) {
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    if (path.size() >= sizeof address->sun_path) {
        return false;
    }
    std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Milliseconds left before the deadline, clamped at 0 once it has passed, so it can go straight to
// poll.
int Remaining(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

ChannelClaim ClaimError(std::string error) {
    ChannelClaim claim;
    claim.error = std::move(error);
    return claim;
}

// Letters, digits and "-" as they are; any other byte as "_" and two hex
// digits.
std::string Escaped(std::string_view text) {
    // For example, ":0" becomes "_3A0" and "." becomes "_2E". The result cannot contain "/" or any
    // other byte that is special in a path.
    std::string safe;
    for (const char c : text) {
        const bool plain =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        if (plain) {
            safe.push_back(c);
        } else {
            safe.push_back('_');
            safe += Hex(static_cast<unsigned char>(c), 2);
        }
    }
    return safe;
}

bool Absolute(const char* path) {
    return path != nullptr && path[0] == '/';
}

std::string WithoutTrailingSlashes(std::string folder) {
    // A lone "/" is kept.
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return folder;
}

std::string HostName() {
    char name[256] = {};
    // One byte less than the buffer, so a truncated name still ends in the zero left by the
    // initializer.
    if (::gethostname(name, sizeof name - 1) != 0) {
        return "localhost";
    }
    std::string safe = Escaped(name);
    // The hash is taken of the raw name, not of the escaped one.
    return safe.size() > kLongestName ? "h" + Hex(Fnv1a(name), 16) : safe;
}

std::string HomeFolder(const char* home) {
    if (Absolute(home)) {
        return home;
    }
    // Falls back to the user's password entry; empty when neither home is an absolute path.
    const passwd* entry = ::getpwuid(::getuid());
    return entry != nullptr && Absolute(entry->pw_dir) ? entry->pw_dir : "";
}

// Makes the folder (its parent must exist) private to the user, or says why
// it cannot be.
std::string MakePrivateFolder(const std::string& folder) {
    // An existing folder is accepted here; the check that follows decides whether it will do.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return ErrnoText("cannot make " + folder, errno);
    }
    std::string problem = PrivateFolderProblem(folder, ::getuid());
    struct stat info {};
    // Only a real folder owned by the user is tightened to 0700. Any other problem, such as a
    // symbolic link or another owner, is returned unchanged.
    if (!problem.empty() && ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
        info.st_uid == ::getuid()) {
        // The user's own folder, opened by the user: a program of this user
        // alone may close it again.
        if (::chmod(folder.c_str(), 0700) != 0) {
            return ErrnoText("cannot protect " + folder, errno);
        }
        // Checked again after chmod, so the result reflects the folder as it is now.
        problem = PrivateFolderProblem(folder, ::getuid());
    }
    return problem;
}

// The folder the record names, when it is still the user's private folder.
std::string RecordedFolder(const std::string& record) {
    std::ifstream in(record);
    std::string folder;
    // Only the first line is read. A missing record, a relative path or a folder that is no longer
    // private gives an empty folder, and a new folder is made once the lock is taken.
    if (!std::getline(in, folder) || folder.empty() || folder[0] != '/' ||
        !PrivateFolderProblem(folder, ::getuid()).empty()) {
        return {};
    }
    return folder;
}

void UseFolder(ChannelPlace& place, const std::string& folder) {
    place.folder = folder;
    // An empty folder leaves the socket empty, which ClaimChannel takes as no listener to try.
    place.socket = folder.empty() ? std::string() : folder + "/" + place.name + ".socket";
}

// Writes the record whole or not at all: a start reading it meanwhile finds
// the old folder or the new one.
std::string WriteRecord(const std::string& record, const std::string& folder) {
    // The new text is written beside the record and renamed over it; rename replaces the record in
    // one step.
    const std::string written = record + ".new";
    {
        std::ofstream out(written, std::ios::trunc);
        out << folder << '\n';
        out.flush();
        if (!out) {
            ::unlink(written.c_str());
            return "cannot write " + written;
        }
    }
    if (::rename(written.c_str(), record.c_str()) != 0) {
        const int error = errno;
        ::unlink(written.c_str());
        return ErrnoText("cannot write " + record, error);
    }
    return {};
}

// Makes a private folder with a name nobody can tell beforehand and records
// it; in /tmp where the temporary folder is too deep for a socket address.
std::string NewRecordedFolder(ChannelPlace& place) {
    sockaddr_un address{};
    std::string base = place.tmpFolder;
    const std::string pattern = "/tavrel-screenshot-XXXXXX";
    // Leaves room for the "/" and ".socket" that UseFolder adds after the name. The check uses
    // ">=" because the address also needs the terminating zero.
    if (base.size() + pattern.size() + place.name.size() + 8 >= sizeof address.sun_path) {
        base = "/tmp";
    }
    std::string folder = base + pattern;
    // mkdtemp replaces the six X characters in place and creates the folder with owner-only
    // rights.
    if (::mkdtemp(folder.data()) == nullptr) {
        return ErrnoText("cannot make a folder in " + base, errno);
    }
    if (std::string problem = WriteRecord(place.record, folder); !problem.empty()) {
        ::rmdir(folder.c_str());
        return problem;
    }
    UseFolder(place, folder);
    return {};
}

// The lock, when no other process holds it; held tells whether one does.
ui::FileDescriptor TryLock(const std::string& path, bool* held, std::string* error) {
    *held = false;
    // O_NOFOLLOW makes the open fail on a symbolic link at the lock path. The lock lasts as long
    // as the returned descriptor stays open.
    ui::FileDescriptor fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd.valid()) {
        *error = ErrnoText("cannot open " + path, errno);
        return fd;
    }
    // Interrupted calls are retried. EWOULDBLOCK means another process holds the lock, which the
    // caller tells from a real error through held.
    while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) {
            continue;
        }
        if (errno == EWOULDBLOCK) {
            *held = true;
        } else {
            *error = ErrnoText("cannot lock " + path, errno);
        }
        // An invalid descriptor is returned both when the lock is held elsewhere and on an error.
        return ui::FileDescriptor();
    }
    return fd;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// info is the bound socket file's device and inode, kept so that only this very file is later
// replaced or removed.
struct Listener {
    ui::FileDescriptor socket;
    struct stat info {};
    std::string error;
};

// Listens at the socket path, replacing a socket that nobody listens on
// (only the lock's holder may); anything else at the path is not ours to
// remove.
Listener ListenAt(const std::string& path) {
    Listener listener;
    sockaddr_un address{};
    if (!FillAddress(path, &address)) {
        listener.error = "the socket path " + path + " is too long";
        return listener;
    }
    struct stat info {};
    // An existing socket is removed unchecked, so callers must already hold the lock.
    if (::lstat(path.c_str(), &info) == 0) {
        if (!S_ISSOCK(info.st_mode)) {
            listener.error = path + " is not a socket";
            return listener;
        }
        if (::unlink(path.c_str()) != 0) {
            listener.error = ErrnoText("cannot remove " + path, errno);
            return listener;
        }
    }
    // Non-blocking, so that accepting never stalls the caller.
    ui::FileDescriptor server(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!server.valid()) {
        listener.error = ErrnoText("cannot make a socket", errno);
        return listener;
    }
    if (::bind(server.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        listener.error = ErrnoText("cannot listen on " + path, errno);
        return listener;
    }
    // The folder already keeps other users out; the file gets the owner's
    // rights only as well. Changing the umask around bind instead would change
    // it for every thread of the process.
    if (::chmod(path.c_str(), 0600) != 0) {
        listener.error = ErrnoText("cannot protect " + path, errno);
        ::unlink(path.c_str());
        return listener;
    }
    // The socket file's identity is taken only after listen succeeds.
    if (::listen(server.get(), kBacklog) != 0 || ::lstat(path.c_str(), &listener.info) != 0) {
        listener.error = ErrnoText("cannot listen on " + path, errno);
        ::unlink(path.c_str());
        return listener;
    }
    listener.socket = std::move(server);
    return listener;
}

} // namespace

// For example, ":0.0" gives "tavrel-screenshot-_3A0". An escaped name over 64 bytes becomes "h"
// and 16 hex digits.
std::string ChannelName(std::string_view display) {
    const std::string_view server = WithoutScreen(display);
    std::string safe = Escaped(server);
    if (safe.size() > kLongestName) {
        safe = "h" + Hex(Fnv1a(server), 16);
    }
    return std::string(kPrefix) + safe;
}

std::string PrivateFolderProblem(const std::string& folder, uid_t uid) {
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) {
        return ErrnoText("cannot read " + folder, errno);
    }
    if (!S_ISDIR(info.st_mode)) {
        return folder + " is not a folder";
    }
    if (info.st_uid != uid) {
        return folder + " belongs to another user";
    }
    // Any group or other permission bit at all counts as open.
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        return folder + " is open to other users";
    }
    return {};
}

ChannelPlaceResult FindChannelPlace(const ChannelEnvironment& environment,
                                    std::string_view display) {
    ChannelPlaceResult result;
    ChannelPlace place;
    place.name = ChannelName(display);
    // In the runtime folder the lock sits next to the socket, and there is no record.
    if (Absolute(environment.runtimeFolder)) {
        const std::string folder = WithoutTrailingSlashes(environment.runtimeFolder);
        std::string problem = PrivateFolderProblem(folder, ::getuid());
        if (problem.empty()) {
            UseFolder(place, folder);
            place.lock = folder + "/" + place.name + ".lock";
            sockaddr_un address{};
            // A runtime folder too deep for a socket address is given up for the cache, with a
            // note saying why.
            if (FillAddress(place.socket, &address)) {
                result.place = std::move(place);
                return result;
            }
            problem = "the socket path " + place.socket + " is too long";
        }
        result.note = "the runtime folder is not used: " + problem;
    }

    const std::string home = HomeFolder(environment.homeFolder);
    std::string cache;
    if (Absolute(environment.cacheFolder)) {
        cache = WithoutTrailingSlashes(environment.cacheFolder);
    } else if (!home.empty()) {
        cache = WithoutTrailingSlashes(home) + "/.cache";
    } else {
        result.error = "no runtime folder, and no home folder to keep the channel's place in";
        return result;
    }
    // Only the program's own folder is made private; the cache folder is
    // the user's, as other programs may have made it.
    if (::mkdir(cache.c_str(), 0700) != 0 && errno != EEXIST) {
        result.error = ErrnoText("cannot make " + cache, errno);
        return result;
    }
    const std::string folder = cache + "/tavrel-screenshot";
    if (std::string problem = MakePrivateFolder(folder); !problem.empty()) {
        result.error = std::move(problem);
        return result;
    }
    // The host name is in the stem, so starts on different hosts that share the home folder keep
    // their own lock and record.
    const std::string stem = folder + "/" + place.name + "." + HostName();
    place.lock = stem + ".lock";
    place.record = stem + ".folder";
    place.tmpFolder = Absolute(environment.tmpFolder)
                          ? WithoutTrailingSlashes(environment.tmpFolder)
                          : std::string("/tmp");
    // With no valid record, the socket stays empty until the start that takes the lock makes a
    // folder.
    UseFolder(place, RecordedFolder(place.record));
    result.place = std::move(place);
    return result;
}

ListeningChannel::ListeningChannel(ui::FileDescriptor socket, ui::FileDescriptor lock,
                                   ChannelPlace place, dev_t device, ino_t inode)
    : socket_(std::move(socket)), lock_(std::move(lock)), place_(std::move(place)), device_(device),
      inode_(inode) {}

ListeningChannel::~ListeningChannel() {
    // While the lock is still held, so that the file removed is never one
    // that a start has just put in its place.
    struct stat info {};
    // The file is removed only when it is still the one this channel bound.
    if (::lstat(place_.socket.c_str(), &info) == 0 && info.st_dev == device_ &&
        info.st_ino == inode_) {
        ::unlink(place_.socket.c_str());
    }
    socket_.close();
}

// The socket's folder, plus the lock's folder when it differs, which happens only in the cache
// case.
std::vector<std::string> ListeningChannel::folders() const {
    std::vector<std::string> folders = {place_.folder};
    const std::string lockFolder = place_.lock.substr(0, place_.lock.rfind('/'));
    if (lockFolder != place_.folder) {
        folders.push_back(lockFolder);
    }
    return folders;
}

ListeningChannel::Renewal ListeningChannel::Renew() {
    Renewal renewal;
    struct stat held {};
    struct stat now {};
    // When the lock file was removed or replaced, the lock held on the old file no longer keeps
    // other starts out, so the lock is taken again.
    if (::fstat(lock_.get(), &held) == 0 &&
        (::lstat(place_.lock.c_str(), &now) != 0 || !SameFile(held, now))) {
        if (!place_.record.empty()) {
            // The program's own folder in the cache may have gone with it.
            if (std::string problem =
                    MakePrivateFolder(place_.lock.substr(0, place_.lock.rfind('/')));
                !problem.empty()) {
                renewal.problem = std::move(problem);
                return renewal;
            }
        }
        bool other = false;
        std::string error;
        ui::FileDescriptor lock = TryLock(place_.lock, &other, &error);
        if (!lock.valid()) {
            // Another start may have locked the new file before this one could.
            renewal.problem = other ? "another start of the program took " + place_.lock : error;
            return renewal;
        }
        lock_ = std::move(lock);
    }
    // Only in the cache case: the record must still name this channel's folder.
    if (!place_.record.empty() && RecordedFolder(place_.record) != place_.folder) {
        if (PrivateFolderProblem(place_.folder, ::getuid()).empty()) {
            // Only the record went: it names this program's folder again.
            if (std::string problem = WriteRecord(place_.record, place_.folder); !problem.empty()) {
                renewal.problem = std::move(problem);
                return renewal;
            }
        } else if (std::string problem = NewRecordedFolder(place_); !problem.empty()) {
            renewal.problem = std::move(problem);
            return renewal;
        }
    }
    if (::lstat(place_.socket.c_str(), &now) == 0 && now.st_dev == device_ &&
        now.st_ino == inode_) {
        return renewal;
    }
    Listener listener = ListenAt(place_.socket);
    if (!listener.socket.valid()) {
        renewal.problem = std::move(listener.error);
        return renewal;
    }
    // The old socket is handed to the caller instead of being closed here.
    renewal.oldSocket = std::move(socket_);
    socket_ = std::move(listener.socket);
    device_ = listener.info.st_dev;
    inode_ = listener.info.st_ino;
    return renewal;
}

// Repeats until it connects, listens, fails, or the take-over wait runs out. The deadline only
// bounds how long to wait for a lock holder that is not listening yet.
ChannelClaim ClaimChannel(const ChannelPlace& start, int connectTimeoutMs, int takeOverWaitMs) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(takeOverWaitMs);
    for (;;) {
        ChannelPlace place = start;
        if (!place.record.empty()) {
            // Read again each time: the program that holds the lock may have
            // just made its folder.
            UseFolder(place, RecordedFolder(place.record));
        }
        sockaddr_un address{};
        if (!place.socket.empty()) {
            if (!FillAddress(place.socket, &address)) {
                return ClaimError("the socket path " + place.socket + " is too long");
            }
            ui::FileDescriptor client(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
            if (!client.valid()) {
                return ClaimError(ErrnoText("cannot make a socket", errno));
            }
            // A program that accepts nothing (stopped, or its queue full)
            // would otherwise keep this start waiting for ever.
            const timeval timeout{connectTimeoutMs / 1000, (connectTimeoutMs % 1000) * 1000};
            ::setsockopt(client.get(), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
            if (::connect(client.get(), reinterpret_cast<const sockaddr*>(&address),
                          sizeof address) == 0) {
                // A listener run by another user is refused, even though it was reached.
                if (triggers::PeerUid(client.get()) != ::getuid()) {
                    return ClaimError(place.socket + " is served by another user");
                }
                ChannelClaim claim;
                claim.connected = std::move(client);
                return claim;
            }
            const int connectError = errno;
            // The connect timed out against a program that holds the socket but does not accept.
            if (connectError == EAGAIN || connectError == EINPROGRESS) {
                ChannelClaim claim = ClaimError("the running program does not answer");
                claim.unanswered = true;
                return claim;
            }
            // Refused or missing means nobody listens, and the lock decides what happens next; any
            // other error ends the claim.
            if (connectError != ECONNREFUSED && connectError != ENOENT) {
                return ClaimError(ErrnoText("cannot reach " + place.socket, connectError));
            }
        }

        // Nobody listens: the lock tells whether a program runs all the same.
        bool held = false;
        std::string error;
        ui::FileDescriptor lock = TryLock(place.lock, &held, &error);
        if (lock.valid()) {
            // No recorded folder yet: the start that takes the lock makes one, and the socket goes
            // there.
            if (place.socket.empty()) {
                if (std::string problem = NewRecordedFolder(place); !problem.empty()) {
                    return ClaimError(std::move(problem));
                }
            }
            Listener listener = ListenAt(place.socket);
            if (!listener.socket.valid()) {
                return ClaimError(std::move(listener.error));
            }
            ChannelClaim claim;
            claim.listening = std::make_unique<ListeningChannel>(
                std::move(listener.socket), std::move(lock), std::move(place), listener.info.st_dev,
                listener.info.st_ino);
            return claim;
        }
        if (!held) {
            return ClaimError(std::move(error));
        }
        // With takeOverWaitMs at 0 there is a single try.
        if (Remaining(deadline) == 0) {
            ChannelClaim claim =
                ClaimError("the running program holds " + place.lock + " but does not listen" +
                           (place.socket.empty() ? std::string() : " at " + place.socket));
            claim.unanswered = true;
            return claim;
        }
        // Never sleeps past the deadline.
        std::this_thread::sleep_for(
            std::chrono::milliseconds(std::min(kRetryMs, Remaining(deadline))));
    }
}

// Sends one command and reads reply lines until a final one arrives. A "started" reply only
// restarts the timer, now with outcomeTimeoutMs.
CommandAnswer SendCommand(int connected, triggers::RemoteCommand command, bool waitForEnd,
                          int takeUpTimeoutMs, int outcomeTimeoutMs) {
    CommandAnswer answer;
    const std::string message = triggers::CommandMessage(command, waitForEnd);
    // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE.
    const ssize_t sent = ::send(connected, message.data(), message.size(), MSG_NOSIGNAL);
    // A program that turned this start away (busy) has answered before
    // closing: its answer says more than the failed send.
    std::string sendError;
    if (sent != static_cast<ssize_t>(message.size())) {
        sendError = sent < 0 ? ErrnoText("cannot send the command", errno)
                             : std::string("cannot send the command");
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(takeUpTimeoutMs);
    std::string received;
    for (;;) {
        // Every complete line is taken in turn. Only a non-started reply ends the call, carrying
        // its ok, reason and detail.
        while (const std::size_t length = triggers::ReplyLineLength(received)) {
            const triggers::ParsedReply reply = triggers::ParseReply(received);
            received.erase(0, length);
            if (!reply.started) {
                answer.ok = reply.ok;
                answer.reason = reply.reason;
                answer.detail = reply.detail;
                return answer;
            }
            answer.started = true;
            deadline =
                std::chrono::steady_clock::now() + std::chrono::milliseconds(outcomeTimeoutMs);
        }
        // A reply that grows to the limit without a complete line is given up, using whatever
        // reason can be parsed from it.
        if (received.size() >= triggers::kMaxReplyBytes) {
            answer.reason = triggers::ParseReply(received).reason;
            return answer;
        }
        pollfd wait{connected, POLLIN, 0};
        // A deadline already passed makes poll return at once with 0, which counts as a timeout.
        const int ready = ::poll(&wait, 1, Remaining(deadline));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            if (ready < 0) {
                answer.reason = ErrnoText("cannot wait for the answer", errno);
            } else if (!sendError.empty()) {
                answer.reason = sendError;
            } else if (answer.started) {
                answer.reason = "the command was taken up but had not ended after " +
                                std::to_string(outcomeTimeoutMs / 1000) + " seconds";
            } else {
                answer.reason = "the running program did not answer in time";
            }
            return answer;
        }
        char buffer[4096];
        const ssize_t n = ::recv(connected, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // When nothing was read and the send failed too, the send error is the more telling
        // reason.
        if (n < 0 && received.empty() && !sendError.empty()) {
            answer.reason = sendError;
            return answer;
        }
        if (n < 0) {
            answer.reason = ErrnoText("cannot read the answer", errno);
            return answer;
        }
        // The peer closed the connection; a partial reply still gives its reason.
        if (n == 0) {
            if (!received.empty()) {
                answer.reason = triggers::ParseReply(received).reason;
            } else if (!sendError.empty()) {
                answer.reason = sendError;
            } else {
                answer.reason = "the running program ended without answering";
            }
            return answer;
        }
        received.append(buffer, static_cast<std::size_t>(n));
    }
}

} // namespace tavrel::app

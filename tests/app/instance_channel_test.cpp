/*
 * Tests how a second start of the program reaches the one already running. ChannelName turns the X
 * display into a file-safe name. FindChannelPlace chooses where the socket, lock and record go:
 * the runtime folder when it is private, otherwise a lock in the home cache and a socket in a
 * fresh folder under the temporary folder. ClaimChannel makes exactly one start listen while the
 * others connect or give up. Renew puts back what was removed, and SendCommand sends a command and
 * interprets the reply. Everything runs on real files and sockets in a TestFolder, and a case this
 * user cannot set up (giving a folder away needs root) is skipped.
 */
#include "app/instance_channel.h"
#include "tests/ui/test_folder.h"
#include "triggers/peer_user.h"

#include <algorithm>
#include <barrier>
#include <cctype>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>

namespace tavrel::app {
namespace {

namespace fs = std::filesystem;
using ui::test::TestFolder;

// lstat reports a link as itself rather than its target. A failed call becomes a test failure and
// yields a zero mode, which makes the permission checks fail too.
mode_t Mode(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode;
}

// From the cases shown, the screen number after the dot does not change the name, but the display
// number and the host do. ":1" and ":10" must stay apart even though one is a prefix of the other.
TEST(ChannelName, OneNamePerXServerAndNoPathInIt) {
    EXPECT_EQ(ChannelName(":0"), ChannelName(":0.0"));
    EXPECT_EQ(ChannelName(":0"), ChannelName(":0.1"));
    EXPECT_NE(ChannelName(":0"), ChannelName(":1"));
    EXPECT_NE(ChannelName(":1"), ChannelName(":10"));
    EXPECT_NE(ChannelName("host:0"), ChannelName(":0"));
    // Bytes are escaped with "_", so "_" itself is escaped too.
    EXPECT_NE(ChannelName(":1"), ChannelName("_3A1"));
    // The ":" (byte 0x3A) is written as "_3A". That is why "_3A1", taken literally, must not
    // collide with ":1".
    EXPECT_EQ(ChannelName(":0"), "tavrel-screenshot-_3A0");
    // The length-3 string keeps its NUL byte. The last entry is long enough that escaping alone
    // would pass the 100-character limit checked below.
    for (const std::string& display : std::vector<std::string>{
             "../../etc/passwd", "/tmp/.X11-unix/X0", "..", ".", "a/b:0", std::string("x\0y", 3),
             "\n:0", ":0.x", std::string(500, '/') + ":0"}) {
        const std::string name = ChannelName(display);
        EXPECT_EQ(name.find('/'), std::string::npos) << name;
        EXPECT_EQ(name.find(".."), std::string::npos) << name;
        EXPECT_EQ(name.find('\0'), std::string::npos) << name;
        EXPECT_LE(name.size(), 100u) << name;
        for (const char c : name) {
            EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')
                << name;
        }
    }
    // Long names are hashed, and still told apart.
    EXPECT_NE(ChannelName(std::string(200, 'a') + ":0"), ChannelName(std::string(200, 'a') + ":1"));
}

// The folder is made owner-only first, because a runtime folder open to others is refused. A
// private runtime folder holds the socket and lock directly, named from ChannelName with ".socket"
// and ".lock", and needs no record.
TEST(ChannelPlace, IsTheRuntimeFolderWhenSet) {
    TestFolder folder;
    fs::permissions(folder.path(), fs::perms::owner_all, fs::perm_options::replace);
    const auto result =
        FindChannelPlace({folder.path().c_str(), nullptr, nullptr, "/nonexistent"}, ":3");
    ASSERT_TRUE(result.place) << result.error;
    EXPECT_EQ(result.note, "");
    EXPECT_EQ(result.place->folder, folder.path().string());
    EXPECT_EQ(result.place->socket, (folder / "tavrel-screenshot-_3A3.socket").string());
    EXPECT_EQ(result.place->lock, (folder / "tavrel-screenshot-_3A3.lock").string());
    EXPECT_EQ(result.place->record, "");
}

// A home, a temporary folder and the name that another user could take
// first in the temporary folder.
class Fallback : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(home());
        fs::create_directories(tmp());
    }
    fs::path home() const { return folder_ / "home"; }
    fs::path tmp() const { return folder_ / "tmp"; }
    // A name built only from the uid, which any other user could create first in a shared
    // temporary folder.
    fs::path predictable() const {
        return tmp() / ("tavrel-screenshot-" + std::to_string(::getuid()));
    }
    fs::path cache() const { return home() / ".cache" / "tavrel-screenshot"; }
    // The fields are the runtime folder, an unused null, the home and the temporary folder, for
    // display ":0".
    ChannelPlaceResult Find(const char* runtime = nullptr) const {
        return FindChannelPlace({runtime, nullptr, home().c_str(), tmp().c_str()}, ":0");
    }
    TestFolder folder_;
};

TEST_F(Fallback, KeepsTheLockInTheUsersCacheAndTheSocketInAFolderNobodyCouldName) {
    // A missing, empty or relative runtime folder all fall back to the cache, and each call leaves
    // the cache owner-only.
    for (const char* runtime : {static_cast<const char*>(nullptr), "", "relative/run"}) {
        const auto result = Find(runtime);
        ASSERT_TRUE(result.place) << result.error;
        EXPECT_EQ(fs::path(result.place->lock).parent_path(), cache());
        EXPECT_EQ(Mode(cache().string()) & 07777, 0700u);
    }
    const auto found = Find();
    ASSERT_TRUE(found.place);
    ChannelClaim first = ClaimChannel(*found.place, 1000);
    ASSERT_TRUE(first.listening) << first.error;
    // The socket's folder sits in the temporary folder under a fresh name, never the predictable
    // one, and it and the socket are owner-only.
    const std::string folder = first.listening->place().folder;
    EXPECT_EQ(fs::path(folder).parent_path(), tmp());
    EXPECT_NE(folder, predictable().string());
    EXPECT_EQ(Mode(folder) & 07777, 0700u);
    EXPECT_EQ(Mode(first.listening->place().socket) & 07777, 0600u);
    // A later start finds it through the record.
    const auto again = Find();
    ASSERT_TRUE(again.place);
    EXPECT_EQ(again.place->socket, first.listening->place().socket);
    ChannelClaim second = ClaimChannel(*again.place, 1000);
    EXPECT_FALSE(second.listening);
    EXPECT_TRUE(second.connected.valid()) << second.error;
}

// Whatever another user leaves in the way, and a runtime folder that is not
// the user's alone, one program listens and the next start reaches it.
TEST_F(Fallback, NothingInTheTemporaryFolderOrARuntimeFolderOpenToOthersMakesTwoPrograms) {
    const fs::path open = folder_ / "run";
    const fs::path elsewhere = folder_ / "elsewhere";
    fs::create_directories(elsewhere);
    struct Case {
        const char* what;
        std::function<bool()> make; // false: cannot be made by this user
        const char* runtime;
    };
    const Case cases[] = {
        {"a folder open to all", [&] { return ::mkdir(predictable().c_str(), 0777) == 0; },
         nullptr},
        {"a link", [&] { return ::symlink(elsewhere.c_str(), predictable().c_str()) == 0; },
         nullptr},
        {"a file", [&] { return static_cast<bool>(std::ofstream(predictable()) << "x"); }, nullptr},
        {"another user's folder",
         [&] {
             // Only root can give a folder away.
             return ::mkdir(predictable().c_str(), 0700) == 0 &&
                    ::chown(predictable().c_str(), 65534, 65534) == 0;
         },
         nullptr},
        {"a runtime folder open to the group",
         [&] { return ::mkdir(open.c_str(), 0750) == 0 && ::chmod(open.c_str(), 0750) == 0; },
         open.c_str()},
    };
    // Each case starts by clearing the predictable name, the runtime folder and the cache, so no
    // case sees what an earlier one left. A false from make skips the case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ignored;
        fs::remove_all(predictable(), ignored);
        fs::remove_all(open, ignored);
        fs::remove_all(cache(), ignored);
        if (!c.make()) {
            continue;
        }
        const auto first = Find(c.runtime);
        ASSERT_TRUE(first.place) << first.error;
        // A note is expected exactly when a runtime folder was given, here the group-open one that
        // had to be passed over.
        EXPECT_EQ(first.note.empty(), c.runtime == nullptr) << first.note;
        ChannelClaim listening = ClaimChannel(*first.place, 1000);
        ASSERT_TRUE(listening.listening) << listening.error;
        const auto next = Find(c.runtime);
        ASSERT_TRUE(next.place) << next.error;
        ChannelClaim connected = ClaimChannel(*next.place, 1000);
        EXPECT_FALSE(connected.listening);
        EXPECT_TRUE(connected.connected.valid()) << connected.error;
    }
}

// A cache folder that the user owns but opened to others is closed to 0700 again and then used.
TEST_F(Fallback, TheProgramsOwnFolderIsPutRightOrRefused) {
    // The user's own, opened by the user: closed again.
    fs::create_directories(cache());
    ::chmod(cache().c_str(), 0755);
    const auto opened = Find();
    EXPECT_TRUE(opened.place) << opened.error;
    EXPECT_EQ(Mode(cache().string()) & 07777, 0700u);
    // Not a folder: not the program's to replace.
    fs::remove_all(cache());
    // A link in place of the cache folder is refused with "is not a folder". It is neither
    // followed nor replaced.
    fs::create_directory_symlink(tmp(), cache());
    const auto linked = Find();
    EXPECT_FALSE(linked.place);
    EXPECT_NE(linked.error.find("is not a folder"), std::string::npos) << linked.error;
}

TEST(PrivateFolder, RefusesAFolderOthersCouldReachOrReplace) {
    TestFolder tmp;
    const std::string folder = tmp / "f";
    struct Case {
        const char* what;
        std::function<bool()> make; // false: cannot be made by this user
        const char* problem;
    };
    const fs::path elsewhere = tmp / "elsewhere";
    const Case cases[] = {
        {"private", [&] { return ::mkdir(folder.c_str(), 0700) == 0; }, nullptr},
        {"open to the group", [&] { return ::mkdir(folder.c_str(), 0750) == 0; },
         "is open to other users"},
        {"open to all",
         [&] { return ::mkdir(folder.c_str(), 0700) == 0 && ::chmod(folder.c_str(), 0777) == 0; },
         "is open to other users"},
        {"a link to a private folder",
         [&] {
             // This make always reports success; the filesystem calls throw if they fail.
             fs::create_directory(elsewhere);
             fs::create_directory_symlink(elsewhere, folder);
             return true;
         },
         "is not a folder"},
        {"a file", [&] { return static_cast<bool>(std::ofstream(folder) << "x"); },
         "is not a folder"},
        {"another user's",
         [&] {
             return ::mkdir(folder.c_str(), 0700) == 0 &&
                    ::chown(folder.c_str(), 65534, 65534) == 0;
         },
         "belongs to another user"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        fs::remove_all(elsewhere, ignored);
        if (!c.make()) {
            continue;
        }
        // An empty string means the folder is acceptable; otherwise the text names the problem the
        // case expects.
        const std::string problem = PrivateFolderProblem(folder, ::getuid());
        if (c.problem == nullptr) {
            EXPECT_EQ(problem, "");
        } else {
            EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
        }
    }
}

class Claims : public ::testing::Test {
  protected:
    // Null home and temporary folder mean only the private runtime folder can be chosen, so every
    // claim here uses the same socket and lock.
    void SetUp() override {
        fs::permissions(folder_.path(), fs::perms::owner_all, fs::perm_options::replace);
        const auto result =
            FindChannelPlace({folder_.path().c_str(), nullptr, nullptr, nullptr}, ":7");
        ASSERT_TRUE(result.place) << result.error;
        place_ = *result.place;
    }
    TestFolder folder_;
    ChannelPlace place_;
};

TEST_F(Claims, TheFirstListensOnAPrivateSocketTheNextConnectsAndTheSocketGoesWithTheFirst) {
    ChannelClaim first = ClaimChannel(place_, 1000);
    ASSERT_TRUE(first.listening) << first.error;
    EXPECT_TRUE(S_ISSOCK(Mode(place_.socket)));
    EXPECT_EQ(Mode(place_.socket) & 07777, 0600u);
    EXPECT_EQ(Mode(place_.lock) & 07777, 0600u);

    ChannelClaim second = ClaimChannel(place_, 1000);
    EXPECT_FALSE(second.listening);
    ASSERT_TRUE(second.connected.valid()) << second.error;
    // The connected end's peer must be this same user, who is listening in this process.
    EXPECT_EQ(triggers::PeerUid(second.connected.get()), ::getuid());

    // Dropping the listener removes its socket file.
    first.listening.reset();
    EXPECT_FALSE(fs::exists(place_.socket));
}

TEST_F(Claims, ASocketLeftByACrashedProgramIsReplaced) {
    {
        // Binding and listening and then closing without unlinking leaves a socket file that
        // nobody answers, as a crashed program does.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, place_.socket.c_str());
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::listen(fd, 1);
        ::close(fd); // ends without removing it
    }
    ASSERT_TRUE(fs::exists(place_.socket));
    ChannelClaim claim = ClaimChannel(place_, 1000);
    EXPECT_TRUE(claim.listening) << claim.error;
}

// A regular file at the socket path makes the claim fail with an error; the file is neither
// removed nor overwritten.
TEST_F(Claims, AnythingButASocketAtThePathIsLeftAlone) {
    std::ofstream(place_.socket) << "keep me";
    ChannelClaim claim = ClaimChannel(place_, 1000);
    EXPECT_FALSE(claim.listening);
    EXPECT_FALSE(claim.connected.valid());
    EXPECT_NE(claim.error.find("is not a socket"), std::string::npos) << claim.error;
    std::ifstream in(place_.socket);
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(kept, "keep me");
}

TEST_F(Claims, AProgramThatAcceptsNothingIsNotReplaced) {
    // Listening with no room in its queue, as a stopped program whose queue
    // has filled.
    ui::FileDescriptor hung(::socket(AF_UNIX, SOCK_STREAM, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, place_.socket.c_str());
    ASSERT_EQ(::bind(hung.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // With a backlog of 0 and nothing ever calling accept, the filler's connection takes the only
    // queue slot. The next claim's connection cannot complete within its bound.
    ASSERT_EQ(::listen(hung.get(), 0), 0);
    ChannelClaim filler = ClaimChannel(place_, 200);
    ASSERT_TRUE(filler.connected.valid()) << filler.error;

    ChannelClaim claim = ClaimChannel(place_, 200);
    EXPECT_FALSE(claim.listening);
    EXPECT_FALSE(claim.connected.valid());
    EXPECT_TRUE(claim.unanswered);
    // A program that does not answer is reported as unanswered, and its socket is kept rather than
    // replaced.
    EXPECT_EQ(claim.error, "the running program does not answer");
    EXPECT_TRUE(fs::exists(place_.socket));
}

TEST_F(Claims, OfStartsAtTheSameMomentOnlyOneListens) {
    constexpr int kStarts = 8;
    std::vector<ChannelClaim> claims(kStarts);
    // The barrier releases all eight threads together. The jthreads join when the block ends, so
    // every claim is filled before the counting.
    std::barrier together(kStarts);
    {
        std::vector<std::jthread> starts;
        for (int i = 0; i < kStarts; ++i) {
            starts.emplace_back([&, i] {
                together.arrive_and_wait();
                claims[static_cast<std::size_t>(i)] = ClaimChannel(place_, 5000);
            });
        }
    }
    int listening = 0;
    int connected = 0;
    for (const auto& claim : claims) {
        listening += claim.listening ? 1 : 0;
        connected += claim.connected.valid() ? 1 : 0;
        EXPECT_TRUE(claim.error.empty()) << claim.error;
    }
    EXPECT_EQ(listening, 1);
    EXPECT_EQ(connected, kStarts - 1);
}

// A start never waits on the lock: while a process holds it without
// listening (a program whose socket went and that has not put it back, or
// one stopped), the start gives up after the bound, as one that finds no
// answer, instead of starting a second program; once the holder is gone,
// the next start listens.
TEST_F(Claims, AHeldLockStallsAStartOnlyUpToTheBoundAndNeverMakesASecondProgram) {
    // Holding the exclusive flock without listening looks, to a start, like a running program
    // whose socket is gone.
    ui::FileDescriptor holder(::open(place_.lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    ASSERT_EQ(::flock(holder.get(), LOCK_EX), 0);
    ChannelClaim held = ClaimChannel(place_, 200, 300);
    EXPECT_FALSE(held.listening);
    EXPECT_FALSE(held.connected.valid());
    EXPECT_TRUE(held.unanswered);
    EXPECT_NE(held.error.find("does not listen"), std::string::npos) << held.error;
    // The stalled start must not create a socket of its own.
    EXPECT_FALSE(fs::exists(place_.socket));
    // Closing the descriptor releases the flock.
    holder.close();
    ChannelClaim next = ClaimChannel(place_, 200, 300);
    EXPECT_TRUE(next.listening) << next.error;
}

// What is removed while the program runs is put back, and the next start
// reaches it instead of starting a second program.
TEST_F(Claims, ARemovedSocketOrLockIsPutBack) {
    ChannelClaim first = ClaimChannel(place_, 1000);
    ASSERT_TRUE(first.listening) << first.error;
    struct Removal {
        std::function<void()> remove;
        // The lock tells a start that a program runs while its socket is
        // gone; with both gone nothing can tell it before they are back.
        bool lockStays;
    };
    const Removal removals[] = {
        {[&] { fs::remove(place_.socket); }, true},
        {[&] { fs::remove(place_.lock); }, false},
        {[&] {
             fs::remove(place_.socket);
             fs::remove(place_.lock);
         },
         false},
    };
    for (const Removal& removal : removals) {
        removal.remove();
        // Only while the lock remains can a start tell that a program runs; it must then give up
        // unanswered instead of listening.
        if (removal.lockStays) {
            ChannelClaim meanwhile = ClaimChannel(place_, 200, 100);
            EXPECT_FALSE(meanwhile.listening) << "a second program";
            EXPECT_TRUE(meanwhile.unanswered);
        }
        // Renew puts the missing socket or lock back, so a fresh claim connects to the first
        // program.
        ListeningChannel::Renewal renewal = first.listening->Renew();
        EXPECT_EQ(renewal.problem, "");
        EXPECT_TRUE(fs::exists(place_.socket));
        ChannelClaim next = ClaimChannel(place_, 1000);
        EXPECT_FALSE(next.listening);
        EXPECT_TRUE(next.connected.valid()) << next.error;
        // Nothing to do when all is there.
        EXPECT_FALSE(first.listening->Renew().oldSocket.valid());
    }
}

TEST_F(Fallback, ARemovedFolderOrRecordIsPutBack) {
    const auto found = Find();
    ASSERT_TRUE(found.place);
    ChannelClaim first = ClaimChannel(*found.place, 1000);
    ASSERT_TRUE(first.listening) << first.error;
    const std::string record = found.place->record;
    // In turn the record, the socket's folder and the whole cache are removed. After each, Renew
    // must rebuild enough for a fresh Find and claim to reach the first program.
    const std::function<void()> removals[] = {
        [&] { fs::remove(record); },
        [&] { fs::remove_all(first.listening->place().folder); },
        [&] { fs::remove_all(cache()); },
    };
    for (const auto& remove : removals) {
        remove();
        const ListeningChannel::Renewal renewal = first.listening->Renew();
        EXPECT_EQ(renewal.problem, "");
        const auto again = Find();
        ASSERT_TRUE(again.place) << again.error;
        ChannelClaim next = ClaimChannel(*again.place, 1000);
        EXPECT_FALSE(next.listening);
        EXPECT_TRUE(next.connected.valid()) << next.error;
    }
}

// A program at the other end that answers as the test says.
struct AnswerCase {
    const char* what;
    std::string answer; // sent after the command arrived
    // When false, the program keeps the connection open for 600 ms, longer than the sender's 300
    // bounds, so the sender's time limits are what end the wait.
    bool close;         // then ends the connection
    bool ok;
    const char* reason;
    // The file path reported after "ok", empty when there is none.
    std::string detail = {};
};

class Answers : public Claims, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(Answers, TheSenderReportsWhatTheProgramSaid) {
    const AnswerCase& c = GetParam();
    ChannelClaim server = ClaimChannel(place_, 1000);
    ASSERT_TRUE(server.listening);
    ChannelClaim client = ClaimChannel(place_, 1000);
    ASSERT_TRUE(client.connected.valid());
    std::string got;
    // The fake program waits up to 5 s for the connection, reads once (at most 300 bytes), then
    // writes the case's answer.
    std::jthread program([&] {
        pollfd wait{server.listening->fd(), POLLIN, 0};
        ::poll(&wait, 1, 5000);
        ui::FileDescriptor peer(::accept(server.listening->fd(), nullptr, nullptr));
        char buffer[300];
        const ssize_t n = ::read(peer.get(), buffer, sizeof buffer);
        got.assign(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
        (void)::write(peer.get(), c.answer.data(), c.answer.size());
        if (!c.close) {
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
        }
    });
    // CaptureRegion with waiting on must arrive as "capture region wait\n". In the "no outcome"
    // case, 300 for the bound shows up as "0 seconds".
    const CommandAnswer answer =
        SendCommand(client.connected.get(), triggers::RemoteCommand::CaptureRegion, true, 300, 300);
    program.join();
    EXPECT_EQ(got, "capture region wait\n");
    EXPECT_EQ(answer.ok, c.ok);
    EXPECT_EQ(answer.reason, c.reason);
    EXPECT_EQ(answer.detail, c.detail);
}

// Test names come from each case's "what", with spaces turned into underscores.
INSTANTIATE_TEST_SUITE_P(
    Program, Answers,
    ::testing::Values(
        AnswerCase{"ok", "ok\n", true, true, ""},
        AnswerCase{"a file", "started\nok /c/Screenshot0.jpg\n", true, true, "",
                   "/c/Screenshot0.jpg"},
        AnswerCase{"a failed capture", "started\nerror capture not saved: disk full\n", true, false,
                   "capture not saved: disk full"},
        AnswerCase{"an error", "error busy\n", true, false, "busy"},
        AnswerCase{"silence", "", false, false, "the running program did not answer in time"},
        AnswerCase{"no outcome", "started\n", false, false,
                   "the command was taken up but had not ended after 0 seconds"},
        AnswerCase{"an end without answer", "", true, false,
                   "the running program ended without answering"},
        AnswerCase{"half an answer", "ok", true, false,
                   "unreadable answer (message not ended by a new line)"},
        AnswerCase{"a flood", std::string(triggers::kMaxReplyBytes + 10, 'z'), false, false,
                   "unreadable answer (message too long)"}),
    [](const ::testing::TestParamInfo<AnswerCase>& tested) {
        std::string name = tested.param.what;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// A program that turns a start away answers and closes before the command
// is sent: the start reports what it said, not the failed send.
TEST(SendCommand, ReportsABusyProgramAsBusy) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    ui::FileDescriptor client(pair[0]);
    {
        // The program end is closed as this block ends, before SendCommand runs, so the send may
        // fail while the reply is already waiting to be read.
        ui::FileDescriptor program(pair[1]);
        const std::string busy = triggers::ErrorReply("busy");
        ASSERT_EQ(::write(program.get(), busy.data(), busy.size()),
                  static_cast<ssize_t>(busy.size()));
    }
    const CommandAnswer answer =
        SendCommand(client.get(), triggers::RemoteCommand::CaptureStandard, false, 1000, 1000);
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.reason, "busy");
}

} // namespace
} // namespace tavrel::app

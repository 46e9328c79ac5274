#include "app/instance_channel.h"
#include "tests/ui/test_folder.h"
#include "triggers/peer_user.h"

#include <algorithm>
#include <barrier>
#include <cctype>
#include <cstring>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>

namespace tavrel::app {
namespace {

namespace fs = std::filesystem;
using ui::test::TestFolder;

mode_t Mode(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode;
}

TEST(ChannelName, OneNamePerXServerAndNoPathInIt) {
    EXPECT_EQ(ChannelName(":0"), ChannelName(":0.0"));
    EXPECT_EQ(ChannelName(":0"), ChannelName(":0.1"));
    EXPECT_NE(ChannelName(":0"), ChannelName(":1"));
    EXPECT_NE(ChannelName(":1"), ChannelName(":10"));
    EXPECT_NE(ChannelName("host:0"), ChannelName(":0"));
    // Bytes are escaped with "_", so "_" itself is escaped too.
    EXPECT_NE(ChannelName(":1"), ChannelName("_3A1"));
    EXPECT_EQ(ChannelName(":0"), "tavrel-screenshot-_3A0");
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

TEST(ChannelPlace, IsTheRuntimeFolderWhenSet) {
    TestFolder folder;
    fs::permissions(folder.path(), fs::perms::owner_all, fs::perm_options::replace);
    const auto result = FindChannelPlace(folder.path().c_str(), "/nonexistent", ":3");
    ASSERT_TRUE(result.place) << result.error;
    EXPECT_EQ(result.place->folder, folder.path().string());
    EXPECT_EQ(result.place->socket, (folder / "tavrel-screenshot-_3A3.socket").string());
    EXPECT_EQ(result.place->lock, (folder / "tavrel-screenshot-_3A3.lock").string());
}

TEST(ChannelPlace, FallsBackToAPrivateFolderItMakes) {
    TestFolder tmp;
    const std::string expected =
        (tmp / ("tavrel-screenshot-" + std::to_string(::getuid()))).string();
    for (const char* runtime : {static_cast<const char*>(nullptr), "", "relative/run"}) {
        const auto result = FindChannelPlace(runtime, tmp.path().c_str(), ":0");
        ASSERT_TRUE(result.place) << result.error;
        EXPECT_EQ(result.place->folder, expected);
        EXPECT_EQ(Mode(expected) & 07777, 0700u);
    }
}

TEST(ChannelPlace, RefusesAFolderOthersCouldReachOrReplace) {
    TestFolder tmp;
    const std::string fallback = (tmp / ("tavrel-screenshot-" + std::to_string(::getuid())));
    struct Case {
        const char* what;
        std::function<bool()> make; // false: cannot be made by this user
        const char* problem;
    };
    const fs::path elsewhere = tmp / "elsewhere";
    const Case cases[] = {
        {"open to the group", [&] { return ::mkdir(fallback.c_str(), 0750) == 0; },
         "is open to other users"},
        {"open to all",
         [&] {
             return ::mkdir(fallback.c_str(), 0700) == 0 && ::chmod(fallback.c_str(), 0777) == 0;
         },
         "is open to other users"},
        {"a link to a private folder",
         [&] {
             fs::create_directory(elsewhere);
             fs::create_directory_symlink(elsewhere, fallback);
             return true;
         },
         "is not a folder"},
        {"a file", [&] { return static_cast<bool>(std::ofstream(fallback) << "x"); },
         "is not a folder"},
        {"another user's",
         [&] {
             // Only root can give a folder away.
             return ::mkdir(fallback.c_str(), 0700) == 0 &&
                    ::chown(fallback.c_str(), 65534, 65534) == 0;
         },
         "belongs to another user"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ignored;
        fs::remove_all(fallback, ignored);
        fs::remove_all(elsewhere, ignored);
        if (!c.make()) {
            continue;
        }
        const auto result = FindChannelPlace(nullptr, tmp.path().c_str(), ":0");
        EXPECT_FALSE(result.place);
        EXPECT_NE(result.error.find(c.problem), std::string::npos) << result.error;
    }
    // The runtime folder is held to the same rule.
    ::chmod(tmp.path().c_str(), 0755);
    const auto open = FindChannelPlace(tmp.path().c_str(), "/nonexistent", ":0");
    EXPECT_FALSE(open.place);
}

class Claims : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::permissions(folder_.path(), fs::perms::owner_all, fs::perm_options::replace);
        const auto result = FindChannelPlace(folder_.path().c_str(), nullptr, ":7");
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
    EXPECT_EQ(triggers::PeerUid(second.connected.get()), ::getuid());

    first.listening.reset();
    EXPECT_FALSE(fs::exists(place_.socket));
}

TEST_F(Claims, ASocketLeftByACrashedProgramIsReplaced) {
    {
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
    ASSERT_EQ(::listen(hung.get(), 0), 0);
    ChannelClaim filler = ClaimChannel(place_, 200);
    ASSERT_TRUE(filler.connected.valid()) << filler.error;

    ChannelClaim claim = ClaimChannel(place_, 200);
    EXPECT_FALSE(claim.listening);
    EXPECT_FALSE(claim.connected.valid());
    EXPECT_TRUE(claim.unanswered);
    EXPECT_EQ(claim.error, "the running program does not answer");
    EXPECT_TRUE(fs::exists(place_.socket));
}

TEST_F(Claims, OfStartsAtTheSameMomentOnlyOneListens) {
    constexpr int kStarts = 8;
    std::vector<ChannelClaim> claims(kStarts);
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

// A program at the other end that answers as the test says.
struct AnswerCase {
    const char* what;
    std::string answer; // sent after the command arrived
    bool close;         // then ends the connection
    bool ok;
    const char* reason;
};

class Answers : public Claims, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(Answers, TheSenderReportsWhatTheProgramSaid) {
    const AnswerCase& c = GetParam();
    ChannelClaim server = ClaimChannel(place_, 1000);
    ASSERT_TRUE(server.listening);
    ChannelClaim client = ClaimChannel(place_, 1000);
    ASSERT_TRUE(client.connected.valid());
    std::string got;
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
    const CommandAnswer answer =
        SendCommand(client.connected.get(), triggers::RemoteCommand::CaptureRegion, 300);
    program.join();
    EXPECT_EQ(got, "capture region\n");
    EXPECT_EQ(answer.ok, c.ok);
    EXPECT_EQ(answer.reason, c.reason);
}

INSTANTIATE_TEST_SUITE_P(
    Program, Answers,
    ::testing::Values(AnswerCase{"ok", "ok\n", true, true, ""},
                      AnswerCase{"an error", "error busy\n", true, false, "busy"},
                      AnswerCase{"silence", "", false, false,
                                 "the running program did not answer in time"},
                      AnswerCase{"an end without answer", "", true, false,
                                 "the running program ended without answering"},
                      AnswerCase{"half an answer", "ok", true, false,
                                 "unreadable answer (message not ended by a new line)"},
                      AnswerCase{"a flood", std::string(1000, 'z'), false, false,
                                 "unreadable answer (message too long)"}),
    [](const ::testing::TestParamInfo<AnswerCase>& tested) {
        std::string name = tested.param.what;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

} // namespace
} // namespace tavrel::app

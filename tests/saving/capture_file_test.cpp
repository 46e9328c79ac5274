// How a written capture reaches its name on disk, through the real saver:
// the ways that network, FUSE and vfat-like folders need, what is flushed
// before the name appears, and the mode the file gets.
#include "capture/capture_saver.h"
#include "tests/saving/saver_fixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <vips/vips8>

namespace tavrel::capture {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 4;
constexpr int kHeight = 2;

// What a folder does with the two ways of naming without replacing: 0 where
// the system's call runs, otherwise the error it answers with.
struct Folders {
    int renameRefusal = 0;
    int linkRefusal = 0;
    // Another program takes the first name chosen just before it is given.
    bool nameTakenMeanwhile = false;
};

// The system's calls but where the folder refuses; every call is logged.
FileSystemCalls StandIns(const Folders& folders, std::vector<std::string>& log) {
    FileSystemCalls system = SystemFileSystemCalls();
    auto taken = std::make_shared<bool>(!folders.nameTakenMeanwhile);
    FileSystemCalls calls;
    calls.createNew = system.createNew;
    calls.renameNoReplace = [=, &log](const std::string& from, const std::string& to) {
        if (!*taken) {
            std::ofstream(to) << "other";
            *taken = true;
        }
        log.push_back(folders.renameRefusal != 0 ? "rename refused" : "rename");
        return folders.renameRefusal != 0 ? folders.renameRefusal
                                          : system.renameNoReplace(from, to);
    };
    calls.link = [=, &log](const std::string& from, const std::string& to) {
        log.push_back(folders.linkRefusal != 0 ? "link refused" : "link");
        return folders.linkRefusal != 0 ? folders.linkRefusal : system.link(from, to);
    };
    calls.flush = [=, &log](int fd) {
        struct stat info {};
        if (::fstat(fd, &info) != 0) {
            log.push_back("flush of a bad descriptor");
        } else if (S_ISDIR(info.st_mode)) {
            log.push_back("flush folder");
        } else {
            log.push_back(info.st_size > 0 ? "flush file" : "flush empty file");
        }
        return system.flush(fd);
    };
    return calls;
}

std::size_t OpenDescriptors() {
    const fs::directory_iterator listing("/proc/self/fd");
    return static_cast<std::size_t>(std::distance(begin(listing), end(listing)));
}

std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The capture in the file holds the picture TrueColourPicture made, pixel
// for pixel.
void ExpectWholeCapture(const fs::path& file) {
    ASSERT_EQ(VIPS_INIT("test"), 0);
    vips::VImage image = vips::VImage::new_from_file(file.c_str()).cast(VIPS_FORMAT_UCHAR);
    ASSERT_EQ(image.width(), kWidth) << file;
    ASSERT_EQ(image.height(), kHeight) << file;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const auto byte = [&](int channel) {
                return static_cast<std::uint8_t>(((y * kWidth + x) * 4 + channel) * 37);
            };
            const auto v = image.getpoint(x, y);
            EXPECT_EQ((std::vector<int>{int(v[0]), int(v[1]), int(v[2])}),
                      (std::vector<int>{byte(2), byte(1), byte(0)}))
                << file << " at " << x << "," << y;
        }
    }
}

struct Saving {
    explicit Saving(const Folders& folders) {
        context.values.outputDir = folder.path.string();
        context.values.format = "PNG";
        saver = std::make_unique<CaptureSaver>(
            context, "/nonexistent/beep.wav", [] { return std::chrono::system_clock::now(); },
            StandIns(folders, log));
    }
    bool Save() {
        return saver->SaveCapture(TrueColourPicture(kWidth, kHeight), false,
                                  InterpolationMode::HighQualityBilinear);
    }
    fs::path File(const std::string& name) const { return folder.path / name; }

    Folder folder;
    RecordingContext context;
    std::vector<std::string> log;
    std::unique_ptr<CaptureSaver> saver;
};

struct Way {
    const char* what;
    int renameRefusal;
    int linkRefusal;
};

const Way kWays[] = {
    {"rename without replacing", 0, 0},
    {"a link where the rename flag is refused (NFS, 9p)", EINVAL, 0},
    {"a link where rename2 is missing (FUSE)", ENOSYS, 0},
    {"a link where the rename flag is unsupported", EOPNOTSUPP, 0},
    {"a copy where hard links are refused too (vfat)", EINVAL, EPERM},
    {"a copy where neither is supported (FUSE)", EOPNOTSUPP, EOPNOTSUPP},
    {"a copy where link is missing", ENOSYS, ENOSYS},
};

TEST(CaptureFile, NumberedCapturesNeverReplaceAFileWhicheverWayTheFolderAllows) {
    for (const Way& way : kWays) {
        for (const bool takenMeanwhile : {false, true}) {
            SCOPED_TRACE(std::string(way.what) + (takenMeanwhile ? ", name taken meanwhile" : ""));
            Saving saving({way.renameRefusal, way.linkRefusal, takenMeanwhile});
            std::ofstream(saving.File("Screenshot0.png")) << "earlier";

            ASSERT_TRUE(saving.Save()) << saving.context.failures.front();
            const auto descriptors = OpenDescriptors();
            ASSERT_TRUE(saving.Save()) << saving.context.failures.front();
            EXPECT_EQ(OpenDescriptors(), descriptors);

            std::vector<std::string> expected = {"Screenshot0.png", "Screenshot1.png",
                                                 "Screenshot2.png"};
            if (takenMeanwhile) {
                expected.push_back("Screenshot3.png");
                EXPECT_EQ(Bytes(saving.File("Screenshot1.png")), "other");
            }
            // Nothing else: no hidden file is left behind either.
            EXPECT_EQ(saving.folder.files(), expected);
            EXPECT_EQ(Bytes(saving.File("Screenshot0.png")), "earlier");
            EXPECT_EQ(saving.context.counter, takenMeanwhile ? 4 : 3);
            ExpectWholeCapture(saving.File(expected[expected.size() - 2]));
            ExpectWholeCapture(saving.File(expected.back()));
            // What follows a capture reads the file under the name it got.
            ASSERT_EQ(saving.context.saved.size(), 2u);
            EXPECT_EQ(fs::path(saving.context.saved[0]),
                      saving.File(expected[expected.size() - 2]));
            EXPECT_EQ(fs::path(saving.context.saved[1]), saving.File(expected.back()));
        }
    }
}

TEST(CaptureFile, FailureOtherThanARefusedWayIsReportedAndLeavesNothing) {
    struct Case {
        const char* what;
        Folders folders;
        int reported;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"rename", {EACCES, 0}, EACCES},
             {"link", {EINVAL, EIO}, EIO},
         }) {
        SCOPED_TRACE(c.what);
        Saving saving(c.folders);
        saving.context.counter = 7;
        EXPECT_FALSE(saving.Save());
        EXPECT_EQ(saving.context.counter, 7);
        EXPECT_TRUE(saving.folder.files().empty());
        EXPECT_TRUE(saving.context.saved.empty());
        ASSERT_EQ(saving.context.failures.size(), 1u);
        EXPECT_NE(saving.context.failures[0].find(std::strerror(c.reported)), std::string::npos)
            << saving.context.failures[0];
    }
}

// Over NFS a link whose answer is lost is sent again and then meets its own
// name: that is the capture, not another program's file.
TEST(CaptureFile, LinkThatFindsItsOwnNameIsTheCapture) {
    Saving saving({EINVAL, 0});
    FileSystemCalls calls = SystemFileSystemCalls();
    calls.renameNoReplace = [](const std::string&, const std::string&) { return EINVAL; };
    calls.link = [system = calls.link](const std::string& from, const std::string& to) {
        const int linked = system(from, to);
        return linked == 0 ? EEXIST : linked;
    };
    saving.saver = std::make_unique<CaptureSaver>(
        saving.context, "/nonexistent/beep.wav", [] { return std::chrono::system_clock::now(); },
        calls);
    ASSERT_TRUE(saving.Save());
    EXPECT_EQ(saving.folder.files(), (std::vector<std::string>{"Screenshot0.png"}));
    EXPECT_EQ(saving.context.counter, 1);
    ExpectWholeCapture(saving.File("Screenshot0.png"));
}

// A power cut right after a capture must not leave an empty file under its
// name: the whole file is on disk before the name is, and the name is
// flushed with its folder.
TEST(CaptureFile, CaptureReachesTheDiskBeforeItsName) {
    struct Case {
        Way way;
        bool fixedName;
        std::vector<std::string> calls;
    };
    for (const Case& c : std::initializer_list<Case>{
             {kWays[0], false, {"flush file", "rename", "flush folder"}},
             {kWays[0], true, {"flush file", "flush folder"}},
             {kWays[1], false, {"flush file", "rename refused", "link", "flush folder"}},
             {kWays[4],
              false,
              {"flush file", "rename refused", "link refused", "flush file", "flush folder"}},
         }) {
        SCOPED_TRACE(std::string(c.way.what) + (c.fixedName ? ", fixed name" : ""));
        Saving saving({c.way.renameRefusal, c.way.linkRefusal});
        if (c.fixedName) {
            saving.context.values.nameTemplate = "capture";
        }
        ASSERT_TRUE(saving.Save());
        EXPECT_EQ(saving.log, c.calls);
    }
}

// The umask is the user's say over new files; the capture follows it like any
// other file, also where the owner's own reading or writing is masked.
TEST(CaptureFile, CaptureGetsTheModeTheUmaskGivesNewFiles) {
    struct Restore {
        mode_t mask = ::umask(022);
        ~Restore() { ::umask(mask); }
    } restore;
    for (const Way& way : {kWays[0], kWays[1], kWays[4]}) {
        for (const auto& [mask, mode] : std::initializer_list<std::pair<mode_t, mode_t>>{
                 {022, 0644}, {077, 0600}, {002, 0664}, {0277, 0400}}) {
            SCOPED_TRACE(std::string(way.what) + ", umask 0" + std::to_string(mask / 64) +
                         std::to_string(mask / 8 % 8) + std::to_string(mask % 8));
            ::umask(mask);
            Saving saving({way.renameRefusal, way.linkRefusal});
            ASSERT_TRUE(saving.Save());
            struct stat info {};
            ASSERT_EQ(::stat(saving.File("Screenshot0.png").c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 07777, mode);
            ::umask(022);
            ExpectWholeCapture(saving.File("Screenshot0.png"));
        }
    }
}

// In a folder that another user may write (a team folder without the sticky
// bit), that user can swap the hidden file for a link to any file of this
// user, before the image is written or before the file is named. The link's
// target must stay as it was and no capture may be reported under a name
// that leads elsewhere, whichever way the image is encoded.
TEST(CaptureFile, HiddenFileSwappedForALinkLeavesTheLinkedFileAlone) {
    struct Encoding {
        const char* format;
        bool resize;
    };
    enum class Moment { BeforeWriting, BeforeNaming };
    for (const Encoding& encoding : {Encoding{"JPG", false}, Encoding{"JPG", true},
                                     Encoding{"PNG", false}, Encoding{"TIF", true}}) {
        for (const Moment moment : {Moment::BeforeWriting, Moment::BeforeNaming}) {
            SCOPED_TRACE(std::string(encoding.format) + (encoding.resize ? " resized" : "") +
                         (moment == Moment::BeforeWriting ? ", swapped before writing"
                                                          : ", swapped before naming"));
            Folder home;
            const fs::path victim = home.path / "notes.txt";
            std::ofstream(victim) << "the user's notes";

            Saving saving({});
            saving.context.values.format = encoding.format;
            saving.context.values.width = "3";
            saving.context.values.height = "1";
            auto hidden = std::make_shared<std::string>();
            const auto swap = [hidden, victim, folder = saving.folder.path] {
                const fs::path link = folder / "other-users-link";
                fs::create_symlink(victim, link);
                fs::rename(link, *hidden);
            };
            FileSystemCalls calls = SystemFileSystemCalls();
            calls.createNew = [hidden, swap, moment,
                               create = calls.createNew](const std::string& path) {
                const int fd = create(path);
                *hidden = path;
                if (fd >= 0 && moment == Moment::BeforeWriting) {
                    swap();
                }
                return fd;
            };
            calls.flush = [swap, moment, flush = calls.flush](int fd) {
                struct stat info {};
                if (moment == Moment::BeforeNaming && ::fstat(fd, &info) == 0 &&
                    S_ISREG(info.st_mode)) {
                    swap();
                }
                return flush(fd);
            };
            saving.saver = std::make_unique<CaptureSaver>(
                saving.context, "/nonexistent/beep.wav",
                [] { return std::chrono::system_clock::now(); }, calls);

            EXPECT_FALSE(saving.saver->SaveCapture(TrueColourPicture(kWidth, kHeight),
                                                   encoding.resize,
                                                   InterpolationMode::HighQualityBilinear));

            EXPECT_EQ(Bytes(victim), "the user's notes");
            EXPECT_TRUE(saving.context.saved.empty());
            EXPECT_EQ(saving.context.counter, 0);
            ASSERT_EQ(saving.context.failures.size(), 1u);
            EXPECT_NE(saving.context.failures[0].find("another user"), std::string::npos)
                << saving.context.failures[0];
            // Only the other user's link is there, where they put it.
            EXPECT_EQ(saving.folder.files(),
                      std::vector<std::string>{fs::path(*hidden).filename().string()});
            EXPECT_TRUE(fs::is_symlink(*hidden));
        }
    }
}

} // namespace
} // namespace tavrel::capture

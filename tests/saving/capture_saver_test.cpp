#include "capture/capture_saver.h"
#include "capture/capture_sound.h"
#include "capture/save_context.h"
#include "persist/language_strings.h"
#include "tests/saving/saver_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>
#include <vips/vips8>

namespace tavrel::capture {
namespace {

namespace fs = std::filesystem;

// A 4 × 2 picture on a 256-colour display: each byte an index into the palette.
CapturedPicturePtr PalettePicture() {
    platform::GrabbedPixels pixels;
    pixels.width = 4;
    pixels.height = 2;
    pixels.stride = 4;
    pixels.format = platform::PixelFormat::Indexed8;
    auto storage = platform::HeapPixelStorage::Allocate(8);
    if (!storage) {
        throw std::bad_alloc();
    }
    const std::uint8_t indexes[8] = {0, 1, 2, 3, 3, 2, 1, 0};
    std::copy(std::begin(indexes), std::end(indexes), storage->data());
    pixels.storage = std::move(storage);
    platform::Palette palette{};
    palette[0] = {255, 0, 0};
    palette[1] = {0, 255, 0};
    palette[2] = {0, 0, 255};
    palette[3] = {250, 200, 10};
    pixels.palette = palette;
    return std::make_shared<const CapturedPicture>(std::move(pixels));
}

TEST(CaptureSaver, PaletteCaptureIsWrittenInTheScreensTrueColours) {
    Folder folder;
    RecordingContext context;
    context.values.outputDir = folder.path.string();
    context.values.format = "PNG";
    CaptureSaver saver(context, "/nonexistent/beep.wav");
    ASSERT_TRUE(saver.SaveCapture(PalettePicture(), false, InterpolationMode::HighQualityBilinear));
    EXPECT_EQ(context.counter, 1);
    EXPECT_EQ(context.statuses, (std::vector<int>{77, 78}));

    ASSERT_EQ(VIPS_INIT("test"), 0);
    vips::VImage image = vips::VImage::new_from_file((folder.path / "Screenshot0.png").c_str())
                             .cast(VIPS_FORMAT_UCHAR);
    ASSERT_EQ(image.width(), 4);
    ASSERT_GE(image.bands(), 3);
    const auto pixel = [&](int x, int y) {
        auto v = image.getpoint(x, y);
        return std::vector<int>{int(v[0]), int(v[1]), int(v[2])};
    };
    EXPECT_EQ(pixel(0, 0), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(pixel(1, 0), (std::vector<int>{0, 255, 0}));
    EXPECT_EQ(pixel(2, 0), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(pixel(3, 0), (std::vector<int>{250, 200, 10}));
    EXPECT_EQ(pixel(0, 1), (std::vector<int>{250, 200, 10}));
}

TEST(CaptureSaver, EmptyPictureMakesNoFileAndIsReported) {
    Folder folder;
    RecordingContext context;
    context.values.outputDir = folder.path.string();
    context.counter = 5;
    CaptureSaver saver(context, "/nonexistent/beep.wav");
    EXPECT_FALSE(saver.SaveCapture(std::make_shared<const CapturedPicture>(), false,
                                   InterpolationMode::HighQualityBilinear));
    EXPECT_EQ(context.counter, 5);
    EXPECT_EQ(context.failures.size(), 1u);
    EXPECT_TRUE(folder.files().empty());
}

// A mistyped size must not hold the window for minutes while gigapixels are
// encoded: past the limit nothing is written and the status names the size.
TEST(CaptureSaver, SizeBeyondWhatImagesAreWrittenAtIsRefused) {
    struct Case {
        const char* what;
        int pictureWidth;
        const char* width; // absolute size, or the percent where height is null
        const char* height;
        const char* format;
        const char* named; // in the failure text; null: the capture is written
    };
    for (const Case& c : std::initializer_list<Case>{
             {"5000 percent", 700, "5000", nullptr, "PNG", "35000 x 100 pixels"},
             {"one side too wide", 4, "32768", "10", "TIF", "32768 x 10 pixels"},
             {"one side too tall", 4, "10", "32768", "PNG", "10 x 32768 pixels"},
             {"sides within, area not", 4, "32767", "4097", "PNG", "32767 x 4097 pixels"},
             {"the widest side", 4, "32767", "1", "PNG", nullptr},
         }) {
        SCOPED_TRACE(c.what);
        Folder folder;
        RecordingContext context;
        context.values.outputDir = folder.path.string();
        context.values.format = c.format;
        context.values.resizeAbsolute = c.height != nullptr;
        context.values.resizeRelative = c.height == nullptr;
        if (c.height != nullptr) {
            context.values.width = c.width;
            context.values.height = c.height;
        } else {
            context.values.percent = c.width;
        }
        context.counter = 3;
        CaptureSaver saver(context, "/nonexistent/beep.wav");
        const bool written = saver.SaveCapture(TrueColourPicture(c.pictureWidth, 2), true,
                                               InterpolationMode::HighQualityBilinear);
        if (c.named == nullptr) {
            EXPECT_TRUE(written);
            EXPECT_EQ(folder.files(), (std::vector<std::string>{"Screenshot3.png"}));
            continue;
        }
        EXPECT_FALSE(written);
        EXPECT_EQ(context.counter, 3);
        EXPECT_TRUE(folder.files().empty());
        ASSERT_EQ(context.failures.size(), 1u);
        EXPECT_NE(context.failures[0].find(c.named), std::string::npos) << context.failures[0];
        EXPECT_NE(context.failures[0].find("32767 pixels a side"), std::string::npos)
            << context.failures[0];
    }
}

// Sound goes to a file through an ALSA configuration of the test's own, so the
// test needs no sound device.
class CaptureSoundTest : public ::testing::Test {
  protected:
    void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
        // libcanberra's ALSA playback thread can still run when the process
        // ends and then jumps into an unloaded module, which ASan reports as
        // a crash of the test; the release build runs these tests.
        GTEST_SKIP() << "sound playback is not run under AddressSanitizer";
#endif
        config_ = folder_.path / "asound.conf";
        output_ = folder_.path / "played.raw";
        std::ofstream(config_) << "pcm.!default { type file slave { pcm { type null } } file \""
                               << output_.string() << "\" format \"raw\" }\n";
        ::setenv("ALSA_CONFIG_PATH", config_.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("ALSA_CONFIG_PATH");
    }

    // True once sound reached the output; returns when it has stopped, so
    // the player ends before the test does.
    bool SomethingPlayed() {
        std::uintmax_t last = 0;
        int still = 0;
        bool played = false;
        for (int i = 0; i < 500 && still < 40; ++i) {
            std::error_code error;
            const std::uintmax_t size = fs::exists(output_) ? fs::file_size(output_, error) : 0;
            played = played || size > 1000;
            still = played && size == last ? still + 1 : 0;
            last = size;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return played;
    }

    Folder folder_;
    fs::path config_;
    fs::path output_;
};

TEST_F(CaptureSoundTest, PlaysTheFileBesideTheProgram) {
    CaptureSound sound;
    EXPECT_TRUE(sound.Play(std::string(TAVREL_SOURCE_DIR) + "/data/beep.wav"));
    EXPECT_TRUE(SomethingPlayed());
}

TEST_F(CaptureSoundTest, FallsBackToTheThemeSoundWhenTheFileIsMissing) {
    CaptureSound sound;
    EXPECT_TRUE(sound.Play((folder_.path / "missing.wav").string()));
    EXPECT_TRUE(SomethingPlayed());
}

} // namespace
} // namespace tavrel::capture

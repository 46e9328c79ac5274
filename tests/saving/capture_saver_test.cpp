#include "capture/capture_saver.h"
#include "capture/capture_sound.h"
#include "capture/save_context.h"
#include "persist/language_strings.h"

#include <gtest/gtest.h>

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

struct Folder {
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "tavrel-saver-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~Folder() { fs::remove_all(path); }
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(path)) {
            names.push_back(e.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path path;
};

class RecordingContext : public SaveContext {
  public:
    Settings values;
    std::int16_t counter = 0;
    std::vector<int> statuses;
    std::vector<std::string> failures;

    Settings settings() const override { return values; }
    std::int16_t& captureCounter() override { return counter; }
    void showStartNumber(std::int16_t) override {}
    void showStatus(int line) override { statuses.push_back(line); }
    void showFailure(const std::string& text) override { failures.push_back(text); }
};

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

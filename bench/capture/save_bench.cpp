// What saving one full-screen capture costs in the real saver (name, encode,
// write, flush, name on disk), without the grab: 1920×1080 JPG and PNG of a
// desktop-like frame into each folder named on the command line (the
// temporary folder without one), median of 30 numbered captures. Run it with
// a folder on tmpfs and one on a disk to see what reaching the disk costs.

#include "bench/capture/bench_save_context.h"
#include "bench/imaging/screen_frame.h"
#include "capture/capture_saver.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tavrel::capture::CapturedPicture;
using tavrel::capture::CapturedPicturePtr;

constexpr int kRuns = 30;

using BenchContext = tavrel::bench::BenchSaveContext;

CapturedPicturePtr Picture(const tavrel::bench::ScreenFrame& frame) {
    tavrel::platform::GrabbedPixels pixels;
    pixels.width = frame.width;
    pixels.height = frame.height;
    pixels.stride = frame.stride;
    pixels.format = tavrel::platform::PixelFormat::Bgrx32;
    auto storage = tavrel::platform::HeapPixelStorage::Allocate(frame.bgrx.size());
    if (!storage) {
        return nullptr;
    }
    std::copy(frame.bgrx.begin(), frame.bgrx.end(), storage->data());
    pixels.storage = std::move(storage);
    return std::make_shared<const CapturedPicture>(std::move(pixels));
}

} // namespace

int main(int argc, char** argv) {
    std::vector<fs::path> folders;
    for (int i = 1; i < argc; ++i) {
        folders.emplace_back(argv[i]);
    }
    if (folders.empty()) {
        folders.push_back(fs::temp_directory_path());
    }
    const auto frame = tavrel::bench::MakeScreenFrame(1920, 1080);
    std::printf("Saving a 1920x1080 capture, median of %d, milliseconds\n", kRuns);
    std::printf("%-32s %-5s %10s %10s\n", "folder", "what", "median", "slowest");
    for (const fs::path& parent : folders) {
        std::string pattern = (parent / "tavrel-save-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror(pattern.c_str());
            return 1;
        }
        const fs::path folder = pattern;
        BenchContext context;
        context.values.outputDir = folder.string();
        tavrel::capture::CaptureSaver saver(context, "/nonexistent.wav");
        for (const char* format : {"JPG", "PNG"}) {
            context.values.format = format;
            std::vector<double> times;
            for (int run = 0; run <= kRuns; ++run) {
                auto picture = Picture(frame);
                const auto start = std::chrono::steady_clock::now();
                saver.SaveCapture(std::move(picture), false,
                                  tavrel::capture::InterpolationMode::HighQualityBilinear);
                const auto end = std::chrono::steady_clock::now();
                if (run > 0) { // the first run warms the encoders up
                    times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
                }
            }
            std::sort(times.begin(), times.end());
            std::printf("%-32s %-5s %10.2f %10.2f\n", parent.string().c_str(), format,
                        times[times.size() / 2], times.back());
        }
        fs::remove_all(folder);
        if (context.failed) {
            return 1;
        }
    }
    return 0;
}

// What saving a full-screen capture costs through the image library, against
// a bare libjpeg-turbo encode of the same B, G, R, x frame (the least a JPEG
// can cost) and against PNG at the settings of common capture tools (zlib
// level 2, adaptive filters). Prints times, file sizes and ratios.
//
// The frame is a made-up desktop; TAVREL_BENCH_FRAME=path.png uses a real
// screenshot instead.

#include "bench/imaging/screen_frame.h"
#include "capture/captured_picture.h"
#include "capture/image_writer.h"
#include "imaging/c_bitmap.h"
#include "imaging/c_graphics.h"
#include "ui/file_descriptor.h"

#include <benchmark/benchmark.h>
#include <turbojpeg.h>
#include <vips/vips8>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace {

using tavrel::imaging::cBitmap;
using tavrel::imaging::cGraphics;
using tavrel::imaging::EncoderParameters;
using tavrel::imaging::QualityParameters;
using tavrel::imaging::Status;

constexpr int kBilinearPlus = 6;

// The frame's memory, lent to pictures without a copy, as a shared-memory
// grab lends its segment.
class BorrowedStorage final : public tavrel::platform::PixelStorage {
  public:
    explicit BorrowedStorage(std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
    std::uint8_t* data() override { return bytes_.data(); }
    std::size_t size() const override { return bytes_.size(); }

  private:
    std::vector<std::uint8_t>& bytes_;
};

tavrel::bench::ScreenFrame LoadFrame() {
    const char* path = std::getenv("TAVREL_BENCH_FRAME");
    if (path == nullptr) {
        return tavrel::bench::MakeScreenFrame();
    }
    auto image =
        vips::VImage::new_from_file(path).extract_band(0, vips::VImage::option()->set("n", 3));
    // R, G, B to B, G, R, x.
    image =
        vips::VImage::bandjoin({image[2], image[1], image[0], image[0]}).cast(VIPS_FORMAT_UCHAR);
    tavrel::bench::ScreenFrame frame;
    frame.width = image.width();
    frame.height = image.height();
    frame.stride = frame.width * 4;
    std::size_t size = 0;
    void* memory = image.write_to_memory(&size);
    const auto* bytes = static_cast<const std::uint8_t*>(memory);
    frame.bgrx.assign(bytes, bytes + size);
    g_free(memory);
    return frame;
}

struct Fixture {
    tavrel::bench::ScreenFrame frame = LoadFrame();
    tavrel::capture::CapturedPicture picture{[this] {
        tavrel::platform::GrabbedPixels pixels;
        pixels.width = frame.width;
        pixels.height = frame.height;
        pixels.stride = frame.stride;
        pixels.storage = std::make_unique<BorrowedStorage>(frame.bgrx);
        return pixels;
    }()};
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "tavrel-encode-bench";
    std::map<std::string, std::uintmax_t> fileSizes;

    Fixture() { std::filesystem::create_directories(dir); }
    ~Fixture() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

// The steps of a capture save: copy the picture, draw it at the target size,
// write it with the encoder the pattern names.
void SaveThroughLibrary(benchmark::State& state, const std::string& name, const char* pattern,
                        int width, int height, const EncoderParameters* parameters) {
    Fixture& f = Shared();
    const auto path = f.dir / (std::string("capture") + (pattern + 1));
    for (auto _ : state) {
        cBitmap source;
        cBitmap target;
        source.CreateFromPicture(f.picture);
        target.CreateFromScan0(width, height, source.PixelFormat());
        cGraphics graphics;
        graphics.GetGraphicsContext(target.Handle());
        graphics.SetInterpolationMode(kBilinearPlus);
        graphics.DrawImageRectI(source.Handle(), 0, 0, width, height);
        const auto encoder = target.EncoderClsid(target.ExtensionExists(pattern));
        if (!encoder || target.SaveToFile(path.string(), *encoder, parameters) != Status::Ok) {
            state.SkipWithError("save failed");
            return;
        }
    }
    f.fileSizes[name] = std::filesystem::file_size(path);
    state.counters["KB"] = static_cast<double>(f.fileSizes[name]) / 1024.0;
}

void BM_TurboJpegQ80(benchmark::State& state) {
    Fixture& f = Shared();
    tjhandle handle = tjInitCompress();
    unsigned char* jpeg = nullptr; // reused by libjpeg-turbo from one run to the next
    unsigned long size = 0;
    for (auto _ : state) {
        if (tjCompress2(handle, f.frame.bgrx.data(), f.frame.width, f.frame.stride, f.frame.height,
                        TJPF_BGRX, &jpeg, &size, TJSAMP_420, 80, 0) != 0) {
            state.SkipWithError(tjGetErrorStr2(handle));
            break;
        }
    }
    f.fileSizes["BM_TurboJpegQ80"] = size;
    state.counters["KB"] = static_cast<double>(size) / 1024.0;
    tjFree(jpeg);
    tjDestroy(handle);
}

void BM_PngAtCaptureToolSettings(benchmark::State& state) {
    Fixture& f = Shared();
    // The frame decoded into memory once: only the encoder is timed.
    const auto rgb = vips::VImage::new_from_file((f.dir / "reference.png").c_str()).copy_memory();
    std::size_t size = 0;
    for (auto _ : state) {
        VipsBlob* blob = rgb.pngsave_buffer(vips::VImage::option()
                                                ->set("compression", 2)
                                                ->set("filter", VIPS_FOREIGN_PNG_FILTER_ALL)
                                                ->set("strip", true));
        size = VIPS_AREA(blob)->length;
        vips_area_unref(VIPS_AREA(blob));
    }
    f.fileSizes["BM_PngAtCaptureToolSettings"] = size;
    state.counters["KB"] = static_cast<double>(size) / 1024.0;
}

void BM_LibraryJpegQ80(benchmark::State& state) {
    const auto quality = QualityParameters(80);
    const auto& frame = Shared().frame;
    SaveThroughLibrary(state, "BM_LibraryJpegQ80", "*.jpg", frame.width, frame.height, &quality);
}

// What an unscaled JPEG capture costs the program: the whole write, from
// the grabbed rows to the closed file.
void BM_CaptureJpegQ80(benchmark::State& state) {
    Fixture& f = Shared();
    tavrel::capture::EncodeRequest request;
    request.extension = "jpg";
    request.target = {f.picture.width(), f.picture.height()};
    request.jpegQuality = 80;
    const auto path = f.dir / "capture-direct.jpg";
    for (auto _ : state) {
        // As the program does: a new file, written through its descriptor.
        const tavrel::ui::FileDescriptor file(
            ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
        if (const auto failure = tavrel::capture::WriteImageFile(f.picture, request, file.get())) {
            state.SkipWithError(failure->c_str());
            return;
        }
    }
    f.fileSizes["BM_CaptureJpegQ80"] = std::filesystem::file_size(path);
    state.counters["KB"] = static_cast<double>(f.fileSizes["BM_CaptureJpegQ80"]) / 1024.0;
}

void BM_LibraryJpegQ80To1024x768(benchmark::State& state) {
    const auto quality = QualityParameters(80);
    SaveThroughLibrary(state, "BM_LibraryJpegQ80To1024x768", "*.jpg", 1024, 768, &quality);
}

void BM_LibraryFormat(benchmark::State& state, const char* pattern) {
    const auto& frame = Shared().frame;
    SaveThroughLibrary(state, std::string("BM_LibraryFormat/") + (pattern + 2), pattern,
                       frame.width, frame.height, nullptr);
}

// Google Benchmark 1.8 replaced the run's error_occurred with skipped.
template <typename R> bool Skipped(const R& run) {
    if constexpr (requires { run.skipped; }) {
        return run.skipped != decltype(run.skipped){};
    } else {
        return run.error_occurred;
    }
}

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // With repetitions the median stands for the benchmark; a single run
        // stands for itself.
        for (const auto& run : runs) {
            const std::string name = run.run_name.str();
            if (Skipped(run)) {
                continue;
            }
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                times_[name] = run.GetAdjustedRealTime();
                medians_.insert(name);
            } else if (run.run_type == Run::RT_Iteration && medians_.count(name) == 0) {
                times_[name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatios(const std::map<std::string, std::uintmax_t>& sizes) const {
        const auto ratio = [&](const char* what, const std::string& a, const std::string& b,
                               const std::map<std::string, double>& values) {
            const auto x = values.find(a);
            const auto y = values.find(b);
            if (x != values.end() && y != values.end() && y->second > 0) {
                std::printf("  %-44s %6.2f\n", what, x->second / y->second);
            }
        };
        std::map<std::string, double> sizeValues;
        for (const auto& [name, size] : sizes) {
            sizeValues[name] = static_cast<double>(size);
        }
        std::printf("\nRatios (library / reference):\n");
        ratio("JPEG q80 time, whole save / bare TurboJPEG", "BM_LibraryJpegQ80", "BM_TurboJpegQ80",
              times_);
        ratio("JPEG q80 size / TurboJPEG", "BM_LibraryJpegQ80", "BM_TurboJpegQ80", sizeValues);
        ratio("JPEG q80 time, unscaled capture / TurboJPEG", "BM_CaptureJpegQ80", "BM_TurboJpegQ80",
              times_);
        ratio("PNG time, whole save / level 2 adaptive encode", "BM_LibraryFormat/png",
              "BM_PngAtCaptureToolSettings", times_);
        ratio("PNG size / level 2 adaptive", "BM_LibraryFormat/png", "BM_PngAtCaptureToolSettings",
              sizeValues);
        std::printf("\nFile sizes (bytes):\n");
        for (const auto& [name, size] : sizes) {
            std::printf("  %-44s %10ju\n", name.c_str(), size);
        }
    }

  private:
    std::map<std::string, double> times_;
    std::set<std::string> medians_;
};

} // namespace

BENCHMARK(BM_TurboJpegQ80)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibraryJpegQ80)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CaptureJpegQ80)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibraryJpegQ80To1024x768)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngAtCaptureToolSettings)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LibraryFormat, png, "*.png")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LibraryFormat, bmp, "*.bmp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LibraryFormat, tif, "*.tif")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LibraryFormat, gif, "*.gif")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // The frame may be read from a file before the library has started libvips.
    if (VIPS_INIT(argv[0]) != 0) {
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    {
        // The reference PNG encode reads the frame from a lossless file the
        // library wrote, so both encode the same pixels.
        Fixture& f = Shared();
        cBitmap bitmap;
        bitmap.CreateFromPicture(f.picture);
        const auto png = bitmap.EncoderClsid(bitmap.ExtensionExists("*.png"));
        if (!png ||
            bitmap.SaveToFile((f.dir / "reference.png").string(), *png, nullptr) != Status::Ok) {
            std::fprintf(stderr, "cannot write the reference frame\n");
            return 1;
        }
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios(Shared().fileSizes);
    benchmark::Shutdown();
    return 0;
}

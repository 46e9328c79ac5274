/*
 * Helpers for the saving tests. Folder gives each test a fresh temporary directory that its
 * destructor removes. RecordingContext stands in for the SaveContext a saver reports to, and keeps
 * each status line, failure text and saved path it receives. TrueColourPicture builds a small
 * 32-bit picture. Tests set the context's values and counter before a save and read the counter
 * and lists afterwards.
 */
#pragma once

#include "capture/captured_picture.h"
#include "capture/save_context.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavrel::capture {

// A folder of the test's own, removed with everything in it.
struct Folder {
    Folder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tavrel-saver-XXXXXX").string();
        // mkdtemp creates the folder and writes its unique name over the XXXXXX in the buffer, so
        // pattern then holds the real path.
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("no temporary folder");
        }
        path = pattern;
    }
    ~Folder() { std::filesystem::remove_all(path); }
    // Every name in it, hidden ones too, sorted.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(path)) {
            names.push_back(e.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    std::filesystem::path path;
};

class RecordingContext : public SaveContext {
  public:
    Settings values;
    // captureCounter hands out a reference to this field, so a saver's changes land here for the
    // test to check.
    std::int16_t counter = 0;
    std::vector<int> statuses;
    std::vector<std::string> failures;
    std::vector<std::string> saved;

    Settings settings() const override { return values; }
    std::int16_t& captureCounter() override { return counter; }
    // The start number is not recorded by any test.
    void showStartNumber(std::int16_t) override {}
    void showStatus(int line) override { statuses.push_back(line); }
    void showFailure(const std::string& text) override { failures.push_back(text); }
    void captureSaved(const std::string& path) override { saved.push_back(path); }
};

// A true-colour picture of that size with a few distinct pixels.
inline CapturedPicturePtr TrueColourPicture(int width, int height) {
    platform::GrabbedPixels pixels;
    pixels.width = width;
    pixels.height = height;
    // Four bytes a pixel, with no padding at the row ends.
    pixels.stride = width * 4;
    pixels.format = platform::PixelFormat::Bgrx32;
    auto storage =
        platform::HeapPixelStorage::Allocate(static_cast<std::size_t>(width) * height * 4);
    if (!storage) {
        throw std::bad_alloc();
    }
    for (std::size_t i = 0; i < storage->size(); ++i) {
        // Cutting i * 37 to a byte gives neighbouring bytes different values: 0, 37, 74, 111 and
        // so on.
        storage->data()[i] = static_cast<std::uint8_t>(i * 37);
    }
    pixels.storage = std::move(storage);
    return std::make_shared<const CapturedPicture>(std::move(pixels));
}

} // namespace tavrel::capture

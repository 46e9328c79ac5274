#include "triggers/item_capture_uncover.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>

namespace tavrel::triggers {
namespace {

// Short against a frame of the screen, long against a request's round trip.
constexpr auto kPollInterval = std::chrono::milliseconds(4);

} // namespace

std::vector<std::uint8_t> CoveredParts::Read(platform::Rect rect) {
    std::vector<std::uint8_t> packed;
    // The wait holds the window's thread, so only an answer given at once
    // can be compared; one given later lands here after the wait and is
    // dropped with the slot.
    auto answer = std::make_shared<std::optional<platform::GrabbedPixels>>();
    display_.readScreenThen(rect, [answer](std::optional<platform::GrabbedPixels> pixels) {
        *answer = std::move(pixels);
    });
    const std::optional<platform::GrabbedPixels>& pixels = *answer;
    if (!pixels || !pixels->storage) {
        return packed;
    }
    const std::size_t row =
        static_cast<std::size_t>(pixels->width) * platform::BytesPerPixel(pixels->format);
    packed.resize(row * static_cast<std::size_t>(pixels->height));
    const std::uint8_t* source = pixels->storage->data();
    for (int y = 0; y < pixels->height; ++y) {
        std::memcpy(packed.data() + row * static_cast<std::size_t>(y),
                    source + static_cast<std::size_t>(pixels->stride) * static_cast<std::size_t>(y),
                    row);
    }
    return packed;
}

void CoveredParts::Remember(platform::Rect area, platform::Rect captured) {
    const platform::Rect part = platform::Intersect(area, captured);
    if (part.empty()) {
        return;
    }
    std::vector<std::uint8_t> pixels = Read(part);
    if (!pixels.empty()) {
        parts_.push_back({part, std::move(pixels)});
    }
}

void CoveredParts::WaitUntilRepainted(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!parts_.empty()) {
        std::erase_if(parts_, [this](const Part& part) { return Read(part.rect) != part.pixels; });
        if (parts_.empty() || std::chrono::steady_clock::now() >= end) {
            break;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    parts_.clear();
}

} // namespace tavrel::triggers

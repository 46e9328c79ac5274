/*
 * Serves the Display interface from in-memory state. Rectangles, the pointer and the active window
 * are whatever the tests set. Each read builds a new pixel buffer by asking the content function
 * about every point of the requested area. Every read is recorded, then either answered at once or
 * held until AnswerReads, which answers it with the pixels of that later moment.
 */
#include "platform/fake_display.h"

namespace tavrel::platform {

std::uint32_t FakeDisplay::DefaultContent(int x, int y) {
    // Each coordinate is cut to 12 bits and x is put above y: x=5, y=3 gives 0x5003. Because of
    // the cut, x=4096 gives the same value as x=0.
    return (static_cast<std::uint32_t>(x) & 0xfff) << 12 | (static_cast<std::uint32_t>(y) & 0xfff);
}

Point FakeDisplay::PositionOf(std::uint32_t pixel) {
    // Undoes DefaultContent for coordinates 0 to 4095: 0x5003 gives {5, 3}.
    return {static_cast<int>((pixel >> 12) & 0xfff), static_cast<int>(pixel & 0xfff)};
}

FakeDisplay::FakeDisplay(Rect screen) : screen_(screen) {}

std::optional<Rect> FakeDisplay::outerRect(WindowId window) {
    // The root has no entry in windows_ and stands for the whole screen, so its outer and client
    // rectangles are the same.
    if (window == kRoot) {
        return screen_;
    }
    const auto it = windows_.find(window);
    // A window that was removed, or never added, gives nullopt, just as a vanished window does.
    return it == windows_.end() ? std::nullopt : std::optional(it->second.outer);
}

std::optional<Rect> FakeDisplay::clientRect(WindowId window) {
    if (window == kRoot) {
        return screen_;
    }
    const auto it = windows_.find(window);
    return it == windows_.end() ? std::nullopt : std::optional(it->second.client);
}

bool FakeDisplay::isChildOrOwned(WindowId window) {
    const auto it = windows_.find(window);
    // An unknown window counts as neither a child nor owned.
    return it != windows_.end() && it->second.childOrOwned;
}

void FakeDisplay::readScreenThen(Rect area, PixelsRead done) {
    // The read is recorded even when it is held, so readRequests lists it before any answer
    // arrives.
    reads_.push_back(area);
    if (answerLater_) {
        held_.emplace_back(area, std::move(done));
        return;
    }
    done(Read(area));
}

std::size_t FakeDisplay::AnswerReads() {
    // Taken first: an answer may ask for the next read.
    auto held = std::move(held_);
    // A moved-from vector is left unspecified, so it is cleared here. Reads asked for by a
    // callback then queue afresh and wait for the next AnswerReads.
    held_.clear();
    for (auto& [area, done] : held) {
        done(Read(area));
    }
    // Only the reads taken at the start are counted, not the ones queued during the answers.
    return held.size();
}

std::optional<GrabbedPixels> FakeDisplay::Read(Rect area) const {
    // An empty area is answered like a failed read.
    if (area.empty()) {
        return std::nullopt;
    }
    GrabbedPixels pixels;
    pixels.width = area.width;
    pixels.height = area.height;
    pixels.format = palette_ ? PixelFormat::Indexed8 : PixelFormat::Bgrx32;
    // No row padding: an area 10 pixels wide in Bgrx32 has a stride of 40 bytes, and in Indexed8 a
    // stride of 10.
    pixels.stride = area.width * BytesPerPixel(pixels.format);
    pixels.palette = palette_;
    pixels.storage =
        HeapPixelStorage::Allocate(static_cast<std::size_t>(pixels.stride) * area.height);
    // A failed allocation is reported as a failed read.
    if (!pixels.storage) {
        return std::nullopt;
    }
    for (int row = 0; row < area.height; ++row) {
        std::uint8_t* line = pixels.storage->data() + static_cast<std::size_t>(row) * pixels.stride;
        for (int col = 0; col < area.width; ++col) {
            const int x = area.x + col;
            const int y = area.y + row;
            // Points off the screen read as 0, so an area that straddles the edge still comes back
            // at full size, with zeros past the edge.
            const bool onScreen = x >= screen_.x && x < screen_.x + screen_.width &&
                                  y >= screen_.y && y < screen_.y + screen_.height;
            const std::uint32_t value = onScreen ? content_(x, y) : 0;
            if (palette_) {
                line[col] = static_cast<std::uint8_t>(value & 0xff);
            } else {
                // 0x00RRGGBB stored as B, G, R, x
                line[4 * col + 0] = static_cast<std::uint8_t>(value);
                line[4 * col + 1] = static_cast<std::uint8_t>(value >> 8);
                line[4 * col + 2] = static_cast<std::uint8_t>(value >> 16);
                line[4 * col + 3] = 0;
            }
        }
    }
    return pixels;
}

} // namespace tavrel::platform

#pragma once

#include "platform/pixels.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <xcb/shm.h>
#include <xcb/xcb.h>

namespace tavrel::platform::x11 {

struct ShmUnmap {
    void operator()(std::uint8_t* address) const;
};
using ShmMapping = std::unique_ptr<std::uint8_t, ShmUnmap>;

// A System V shared-memory segment mapped here and attached in the X server.
struct ShmSegment {
    ShmMapping memory;
    std::size_t capacity = 0;
    xcb_shm_seg_t xid = 0;
};

// Keeps a few released segments for the next grabs: memory the server has
// written before is many times faster to fill again than fresh pages. Shared
// by the display and by every picture that holds a segment, so a picture may
// outlive the display; released from any thread.
class ShmPool {
  public:
    ShmPool(xcb_connection_t* connection, std::size_t maxIdle);
    ~ShmPool();
    ShmPool(const ShmPool&) = delete;
    ShmPool& operator=(const ShmPool&) = delete;

    // A segment of at least `size` bytes that the server has attached. Null
    // when the server cannot attach one (for example a remote display).
    // Called on the display's thread only.
    std::optional<ShmSegment> Acquire(std::size_t size);
    // Keeps the segment for reuse, or frees it when enough are kept.
    void Release(ShmSegment segment);
    // The connection is closing: frees the kept segments; later releases
    // only unmap, since the server forgets a client's segments itself.
    void Disconnect();

    std::size_t idleCount() const;

  private:
    void Free(ShmSegment& segment); // with mutex_ held

    mutable std::mutex mutex_;
    xcb_connection_t* connection_;
    const std::size_t maxIdle_;
    std::deque<ShmSegment> idle_; // most recently released first
};

// Pixel storage that lives in a pool segment and returns it when destroyed.
std::unique_ptr<PixelStorage> MakeShmStorage(std::shared_ptr<ShmPool> pool, ShmSegment segment,
                                             std::size_t size);

} // namespace tavrel::platform::x11

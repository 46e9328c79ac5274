#include "platform/x11/shm_pool.h"

#include "platform/x11/xcb_handles.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>
#include <utility>

namespace tavrel::platform::x11 {

void ShmUnmap::operator()(std::uint8_t* address) const {
    ::shmdt(address);
}

namespace {

std::size_t RoundUpToPage(std::size_t size) {
    const long page = ::sysconf(_SC_PAGESIZE);
    const auto unit = static_cast<std::size_t>(page > 0 ? page : 4096);
    return (size + unit - 1) / unit * unit;
}

class ShmStorage final : public PixelStorage {
  public:
    ShmStorage(std::shared_ptr<ShmPool> pool, ShmSegment segment, std::size_t size)
        : pool_(std::move(pool)), segment_(std::move(segment)), size_(size) {}
    ~ShmStorage() override { pool_->Release(std::move(segment_)); }
    ShmStorage(const ShmStorage&) = delete;
    ShmStorage& operator=(const ShmStorage&) = delete;

    std::uint8_t* data() override { return segment_.memory.get(); }
    std::size_t size() const override { return size_; }

  private:
    std::shared_ptr<ShmPool> pool_;
    ShmSegment segment_;
    std::size_t size_;
};

} // namespace

ShmPool::ShmPool(xcb_connection_t* connection, std::size_t maxIdle)
    : connection_(connection), maxIdle_(maxIdle) {}

ShmPool::~ShmPool() {
    Disconnect();
}

std::optional<ShmSegment> ShmPool::Acquire(std::size_t size) {
    {
        std::lock_guard lock(mutex_);
        if (connection_ == nullptr) {
            return std::nullopt;
        }
        // The smallest kept segment that fits, so that a small grab does not
        // take the one a full-screen grab will want next.
        auto best = idle_.end();
        for (auto it = idle_.begin(); it != idle_.end(); ++it) {
            if (it->capacity >= size && (best == idle_.end() || it->capacity < best->capacity)) {
                best = it;
            }
        }
        if (best != idle_.end()) {
            ShmSegment segment = std::move(*best);
            idle_.erase(best);
            return segment;
        }
    }

    const std::size_t capacity = RoundUpToPage(size == 0 ? 1 : size);
    const int id = ::shmget(IPC_PRIVATE, capacity, IPC_CREAT | 0600);
    if (id < 0) {
        return std::nullopt;
    }
    void* address = ::shmat(id, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
        ::shmctl(id, IPC_RMID, nullptr);
        return std::nullopt;
    }
    ShmSegment segment;
    segment.memory.reset(static_cast<std::uint8_t*>(address));
    segment.capacity = capacity;
    segment.xid = xcb_generate_id(connection_);
    const bool attached = RequestSucceeded(
        connection_, xcb_shm_attach_checked(connection_, segment.xid,
                                            static_cast<std::uint32_t>(id), /*read_only=*/0));
    // Marked for removal once both sides are attached, so the kernel frees it
    // when the last one detaches, even if this process dies.
    ::shmctl(id, IPC_RMID, nullptr);
    if (!attached) {
        return std::nullopt;
    }
    return segment;
}

void ShmPool::Release(ShmSegment segment) {
    std::lock_guard lock(mutex_);
    if (connection_ == nullptr) {
        return; // unmapped by the segment's own handle
    }
    idle_.push_front(std::move(segment));
    while (idle_.size() > maxIdle_) {
        Free(idle_.back());
        idle_.pop_back();
    }
}

void ShmPool::Disconnect() {
    std::lock_guard lock(mutex_);
    if (connection_ == nullptr) {
        return;
    }
    for (auto& segment : idle_) {
        Free(segment);
    }
    idle_.clear();
    connection_ = nullptr;
}

std::size_t ShmPool::idleCount() const {
    std::lock_guard lock(mutex_);
    return idle_.size();
}

void ShmPool::Free(ShmSegment& segment) {
    // Checked and discarded: an error must not land in the event queue, and
    // nobody waits for the answer.
    const xcb_void_cookie_t cookie = xcb_shm_detach_checked(connection_, segment.xid);
    xcb_discard_reply(connection_, cookie.sequence);
    // Sent now: the server keeps the memory alive until it detaches.
    xcb_flush(connection_);
    segment.memory.reset();
}

std::unique_ptr<PixelStorage> MakeShmStorage(std::shared_ptr<ShmPool> pool, ShmSegment segment,
                                             std::size_t size) {
    return std::make_unique<ShmStorage>(std::move(pool), std::move(segment), size);
}

} // namespace tavrel::platform::x11

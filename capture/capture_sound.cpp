#include "capture/capture_sound.h"

#include <canberra.h>
#include <sys/stat.h>

namespace tavrel::capture {

struct CaptureSound::Context {
    ca_context* handle = nullptr;
    ~Context() {
        if (handle != nullptr) {
            // Stop what still plays before the player goes: its thread must
            // not outlive the context.
            ca_context_cancel(handle, 0);
            ca_context_destroy(handle);
        }
    }
};

CaptureSound::CaptureSound() : context_(std::make_unique<Context>()) {}

CaptureSound::~CaptureSound() = default;

bool CaptureSound::Play(const std::string& wavePath) {
    if (context_->handle == nullptr) {
        if (ca_context_create(&context_->handle) != CA_SUCCESS) {
            context_->handle = nullptr;
            return false;
        }
        ca_context_change_props(context_->handle, CA_PROP_APPLICATION_NAME, "Tavrel Screenshot",
                                CA_PROP_APPLICATION_ID, "tavrel-screenshot", nullptr);
    }
    // libcanberra fails the same way for a missing file and a missing sound
    // device, so the file is tested here to know when to fall back.
    struct stat info {};
    if (::stat(wavePath.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        return ca_context_play(context_->handle, 0, CA_PROP_MEDIA_FILENAME, wavePath.c_str(),
                               nullptr) == CA_SUCCESS;
    }
    for (const char* event : {"screen-capture", "camera-shutter"}) {
        if (ca_context_play(context_->handle, 0, CA_PROP_EVENT_ID, event, nullptr) == CA_SUCCESS) {
            return true;
        }
    }
    return false;
}

} // namespace tavrel::capture

#include "capture/capture_sound.h"

#include <canberra.h>
#include <dlfcn.h>
#include <sys/stat.h>

namespace tavrel::capture {

namespace {

// libcanberra and the audio libraries it brings are loaded with the first
// sound, not at start-up: most starts play none before the first capture.
struct SoundLibrary {
    decltype(&ca_context_create) create = nullptr;
    decltype(&ca_context_change_props) changeProps = nullptr;
    decltype(&ca_context_play) play = nullptr;
    decltype(&ca_context_cancel) cancel = nullptr;
    decltype(&ca_context_destroy) destroy = nullptr;

    bool loaded() const {
        return create != nullptr && changeProps != nullptr && play != nullptr &&
               cancel != nullptr && destroy != nullptr;
    }
};

template <typename Function> void Find(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(::dlsym(library, name));
}

// Loaded once and kept to the end: the library's player threads may still run
// while the program ends.
const SoundLibrary& Library() {
    static const SoundLibrary library = [] {
        SoundLibrary found;
        void* handle = ::dlopen("libcanberra.so.0", RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            return found;
        }
        Find(handle, "ca_context_create", found.create);
        Find(handle, "ca_context_change_props", found.changeProps);
        Find(handle, "ca_context_play", found.play);
        Find(handle, "ca_context_cancel", found.cancel);
        Find(handle, "ca_context_destroy", found.destroy);
        return found;
    }();
    return library;
}

} // namespace

struct CaptureSound::Context {
    ca_context* handle = nullptr;
    ~Context() {
        if (handle != nullptr) {
            // Stop what still plays before the player goes: its thread must
            // not outlive the context.
            Library().cancel(handle, 0);
            Library().destroy(handle);
        }
    }
};

CaptureSound::CaptureSound() : context_(std::make_unique<Context>()) {}

CaptureSound::~CaptureSound() = default;

bool CaptureSound::Play(const std::string& wavePath) {
    const SoundLibrary& library = Library();
    if (!library.loaded()) {
        return false;
    }
    if (context_->handle == nullptr) {
        if (library.create(&context_->handle) != CA_SUCCESS) {
            context_->handle = nullptr;
            return false;
        }
        library.changeProps(context_->handle, CA_PROP_APPLICATION_NAME, "Tavrel Screenshot",
                            CA_PROP_APPLICATION_ID, "tavrel-screenshot", nullptr);
    }
    // libcanberra fails the same way for a missing file and a missing sound
    // device, so the file is tested here to know when to fall back.
    struct stat info {};
    if (::stat(wavePath.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        return library.play(context_->handle, 0, CA_PROP_MEDIA_FILENAME, wavePath.c_str(),
                            nullptr) == CA_SUCCESS;
    }
    for (const char* event : {"screen-capture", "camera-shutter"}) {
        if (library.play(context_->handle, 0, CA_PROP_EVENT_ID, event, nullptr) == CA_SUCCESS) {
            return true;
        }
    }
    return false;
}

} // namespace tavrel::capture

// WriteImageFile for the program: forwards to the module that carries the
// image library, loaded from the program folder with the first capture.
#include "capture/image_writer.h"
#include "capture/imaging_module.h"
#include "ui/program_info.h"

#include <dlfcn.h>
#include <mutex>
#include <variant>

namespace tavrel::capture {

namespace {

struct LoadedModule {
    const ImagingModule* module = nullptr;
    std::string error;
};

LoadedModule Load() {
    LoadedModule loaded;
    const auto folder = ui::ProgramFolder();
    if (!folder) {
        loaded.error = "the program folder is unknown, the image library cannot be loaded";
        return loaded;
    }
    // A full path: the module is never searched for in folders another
    // program or the environment could name. It stays loaded to the end: the
    // libraries it brings cannot be unloaded safely.
    const std::string path = *folder + "/" + kImagingModuleFile;
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = ::dlerror();
        loaded.error = "the image library could not be loaded: " +
                       std::string(reason != nullptr ? reason : path);
        return loaded;
    }
    using Entry = const ImagingModule* (*)();
    const auto entry = reinterpret_cast<Entry>(::dlsym(handle, kImagingModuleEntry));
    const ImagingModule* module = entry != nullptr ? entry() : nullptr;
    if (module == nullptr || module->version != kImagingModuleVersion ||
        module->requestSize != sizeof(EncodeRequest) ||
        module->pictureSize != sizeof(CapturedPicture) || module->write == nullptr ||
        module->prepare == nullptr) {
        loaded.error = path + " belongs to another build of the program";
        return loaded;
    }
    loaded.module = module;
    return loaded;
}

// A module that failed to load is tried again with the next capture: it may
// be missing only for the moment a package upgrade replaces it, and a failed
// load costs little. One that loaded stays. Also held while the module
// readies itself, so that a capture waits for that instead of racing it.
std::mutex gModuleMutex;
const ImagingModule* gModule = nullptr;

std::variant<const ImagingModule*, std::string> ModuleOrError() {
    if (gModule == nullptr) {
        auto attempt = Load();
        if (attempt.module == nullptr) {
            return attempt.error;
        }
        gModule = attempt.module;
    }
    return gModule;
}

} // namespace

std::optional<std::string> WriteImageFile(const CapturedPicture& picture,
                                          const EncodeRequest& request, int descriptor) {
    const ImagingModule* module = nullptr;
    {
        const std::lock_guard lock(gModuleMutex);
        auto loaded = ModuleOrError();
        if (auto* error = std::get_if<std::string>(&loaded)) {
            return *error;
        }
        module = std::get<const ImagingModule*>(loaded);
    }
    return module->write(picture, request, descriptor);
}

void PrepareImageWriter(const ExpectedCapture& expected) {
    const std::lock_guard lock(gModuleMutex);
    auto loaded = ModuleOrError();
    if (auto* module = std::get_if<const ImagingModule*>(&loaded)) {
        (*module)->prepare(expected);
    }
}

} // namespace tavrel::capture

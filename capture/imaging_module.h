#pragma once

#include "capture/image_writer.h"

#include <cstddef>

namespace tavrel::capture {

// The image library and its encoders bring some ninety shared libraries with
// them; mapping and relocating those costs more than the rest of the start-up
// and about 15 MB of memory. The program therefore keeps WriteImageFile in a
// module beside the executable and loads it with the first capture.
inline constexpr char kImagingModuleFile[] = "tavrel-imaging.so";
inline constexpr char kImagingModuleEntry[] = "tavrel_imaging_module";
// The interface between program and module: raised whenever a function's
// parameters change, so that a module left from a build of the same release
// but before the change is not called with the wrong arguments. 2: the file is
// handed over as a descriptor, no longer as a path.
inline constexpr int kImagingModuleInterface = 2;
inline constexpr int kImagingModuleVersion = kImagingModuleInterface * 1000000 +
                                             TAVREL_VERSION_MAJOR * 10000 +
                                             TAVREL_VERSION_MINOR * 100 + TAVREL_VERSION_REVISION;

struct ImagingModule {
    // A module from another build must not be called with this build's types.
    std::size_t requestSize;
    std::size_t pictureSize;
    int version;
    decltype(&WriteImageFile) write;
    decltype(&PrepareImageWriter) prepare;
};

} // namespace tavrel::capture

// The entry point of the module that carries the image library.
#include "capture/imaging_module.h"

namespace {

const tavrel::capture::ImagingModule kModule = {
    sizeof(tavrel::capture::EncodeRequest), sizeof(tavrel::capture::CapturedPicture),
    tavrel::capture::kImagingModuleVersion, &tavrel::capture::WriteImageFile,
    &tavrel::capture::PrepareImageWriter};

} // namespace

extern "C" __attribute__((visibility("default"))) const tavrel::capture::ImagingModule*
tavrel_imaging_module() {
    return &kModule;
}

#include "imaging/bgrx_jpeg.h"

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdio>
#include <memory>
// After cstdio: jpeglib.h uses FILE and size_t without including them.
#include <jpeglib.h>

#ifndef JCS_EXTENSIONS
#error "libjpeg-turbo is needed: it reads B, G, R, x pixels"
#endif

namespace tavrel::imaging {
namespace {

// The library's JPEG saver writes 4:4:4 from this quality on.
constexpr int kFullChromaQuality = 90;
constexpr std::size_t kOutputChunk = 64 * 1024;

// libjpeg reports a failure by calling error_exit, which must not return;
// it jumps back to WriteBgrxJpeg instead. The structs are C structs: the
// frames the jump leaves hold nothing that needs destroying.
struct Failure {
    jpeg_error_mgr manager;
    std::jmp_buf back;
};

[[noreturn]] void ExitToCaller(j_common_ptr info) {
    std::longjmp(reinterpret_cast<Failure*>(info->err)->back, 1);
}

void StayQuiet(j_common_ptr, int) {}

struct Destination {
    jpeg_destination_mgr manager;
    FileSink* sink;
    std::array<JOCTET, kOutputChunk> buffer;
};

Destination& DestinationOf(j_compress_ptr info) {
    return *reinterpret_cast<Destination*>(info->dest);
}

void Start(j_compress_ptr info) {
    Destination& destination = DestinationOf(info);
    destination.manager.next_output_byte = destination.buffer.data();
    destination.manager.free_in_buffer = destination.buffer.size();
}

boolean Flush(j_compress_ptr info) {
    Destination& destination = DestinationOf(info);
    // libjpeg hands over the whole buffer here, whatever free_in_buffer says.
    if (!destination.sink->Write(destination.buffer.data(), destination.buffer.size())) {
        info->err->error_exit(reinterpret_cast<j_common_ptr>(info));
    }
    Start(info);
    return TRUE;
}

void Finish(j_compress_ptr info) {
    Destination& destination = DestinationOf(info);
    const std::size_t used = destination.buffer.size() - destination.manager.free_in_buffer;
    if (used > 0 && !destination.sink->Write(destination.buffer.data(), used)) {
        info->err->error_exit(reinterpret_cast<j_common_ptr>(info));
    }
}

// Kept apart from WriteBgrxJpeg's C++ objects: only this frame is left by
// the jump back.
bool Compress(const capture::CapturedPicture& picture, int quality, jpeg_compress_struct& info,
              Failure& failure, Destination& destination) {
    if (setjmp(failure.back) != 0) {
        return false;
    }
    jpeg_create_compress(&info);
    info.dest = &destination.manager;
    info.image_width = static_cast<JDIMENSION>(picture.width());
    info.image_height = static_cast<JDIMENSION>(picture.height());
    info.input_components = 4;
    // libjpeg-turbo reads B, G, R, x pixels itself: no copy into RGB first.
    info.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&info);
    // As the library's saver: quality 0 means 1, baseline tables.
    jpeg_set_quality(&info, std::clamp(quality, 1, 100), TRUE);
    info.write_JFIF_header = FALSE;
    info.write_Adobe_marker = FALSE;
    if (quality >= kFullChromaQuality) {
        info.comp_info[0].h_samp_factor = 1;
        info.comp_info[0].v_samp_factor = 1;
    }
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // libjpeg does not write through its row pointers.
        auto* row =
            const_cast<JSAMPLE*>(picture.data() + static_cast<std::size_t>(info.next_scanline) *
                                                      static_cast<std::size_t>(picture.stride()));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    return true;
}

} // namespace

bool CanWriteBgrxJpeg(const capture::CapturedPicture& picture) {
    return !picture.empty() && picture.data() != nullptr &&
           picture.format() == platform::PixelFormat::Bgrx32 &&
           picture.stride() / 4 >= picture.width() && picture.width() <= JPEG_MAX_DIMENSION &&
           picture.height() <= JPEG_MAX_DIMENSION;
}

bool WriteBgrxJpeg(const capture::CapturedPicture& picture, int quality, FileSink& sink) {
    if (!CanWriteBgrxJpeg(picture) || !sink.ok()) {
        return false;
    }
    jpeg_compress_struct info{};
    Failure failure{};
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = ExitToCaller;
    failure.manager.emit_message = StayQuiet;
    auto destination = std::make_unique<Destination>();
    destination->manager.init_destination = Start;
    destination->manager.empty_output_buffer = Flush;
    destination->manager.term_destination = Finish;
    destination->sink = &sink;
    const bool written = Compress(picture, quality, info, failure, *destination);
    jpeg_destroy_compress(&info);
    return written;
}

} // namespace tavrel::imaging

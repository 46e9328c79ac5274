#pragma once

#include "capture/captured_picture.h"
#include "capture/option_lists.h"
#include "capture/target_size.h"

#include <optional>
#include <string>

namespace tavrel::capture {

struct EncodeRequest {
    Size target;
    std::string extension; // the last three characters of the name: "jpg", "png" ...
    int jpegQuality = 80;  // used for "jpg" only
    InterpolationMode mode = InterpolationMode::HighQualityBilinear;
};

// Scales the picture to the target size and writes it in the format the
// extension names into the empty file the descriptor is open on (it stays
// open). The file is never opened again by name: in a folder others can
// write, the name may have been swapped for a link to another file. Returns
// the reason when no complete file was written.
std::optional<std::string> WriteImageFile(const CapturedPicture& picture,
                                          const EncodeRequest& request, int descriptor);

// What the next capture will most likely be: a picture of width x height
// pixels written in the format the extension names, scaled or not.
struct ExpectedCapture {
    int width = 0;
    int height = 0;
    std::string extension;
    bool scaled = false;
};

// Readies what WriteImageFile will need for such a capture (the image
// library, the saver, the buffers), so that the first capture costs about
// what later ones do. From any thread, any number of times; a capture
// meanwhile waits for it to finish.
void PrepareImageWriter(const ExpectedCapture& expected);

} // namespace tavrel::capture

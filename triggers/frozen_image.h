#pragma once

#include "capture/captured_picture.h"

#include <QImage>

namespace tavrel::triggers {

// A frozen picture of the screen as the toolkit draws it. A copy: a grab
// may leave the unused byte of a pixel undefined, and the toolkit reads it as
// alpha.
QImage FrozenImage(const capture::CapturedPicture& picture);

} // namespace tavrel::triggers

#pragma once

#include <QString>

namespace tavrel::app {

// Puts the picture of a saved capture on the clipboard, read back from its
// file: as PNG bytes ("image/png") and as the toolkit's image, so that
// programs that paste either find it. The picture is the file's, resized as it
// was saved; for a JPG file it is the decoded JPEG, what any program opening
// the file shows. The program keeps the clipboard's contents for as long as it
// runs, hidden in the notification area too. False, with the clipboard left
// as it was, when the file cannot be read.
bool CopyCaptureToClipboard(const QString& path);

} // namespace tavrel::app

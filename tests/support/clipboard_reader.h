#pragma once

#include <optional>
#include <string>

namespace tavrel::test {

// Reads the CLIPBOARD selection of an X display as another program pasting
// would: asks its owner to convert it to target (a MIME type such as
// "image/png") and reads the answer, in increments where the owner sends it
// so. None when nobody owns the selection, the owner refuses the target, or
// no answer comes within a few seconds.
std::optional<std::string> ReadClipboard(const std::string& display, const std::string& target);

} // namespace tavrel::test

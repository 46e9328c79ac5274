/*
 * Maps status numbers to their texts and sends every status of the image classes through one
 * reporter, which records the latest one and hands each failure, with its text, to the Error
 * handler.
 */
#include "imaging/status.h"

#include <array>

namespace tavrel::imaging {

std::string_view GdiErrorString(std::int32_t status) {
    static constexpr std::array<std::string_view, 21> kTexts = {
        "Unknown GDI+ Error",
        "Generic Error",
        "Invalid Parameter",
        "Out Of Memory",
        "Object Busy",
        "Insufficient Buffer",
        "Not Implemented",
        "Win32 Error",
        "Wrong State",
        "Aborted",
        "File Not Found",
        "Value Overflow",
        "Access Denied",
        "Unknown Image Format",
        "FontFamily Not Found",
        "FontStyle Not Found",
        "Not TrueType Font",
        "Unsupported Gdiplus Version",
        "Gdiplus Not Initialized",
        "Property Not Found",
        "Property Not Supported",
    };
    // Negative numbers and any from 21 up fall back to entry 0, so a number outside the enum still
    // gets a text.
    if (status < 0 || status >= static_cast<std::int32_t>(kTexts.size())) {
        return kTexts[0];
    }
    return kTexts[static_cast<std::size_t>(status)];
}

Status StatusReporter::Check(Status status) noexcept {
    // Recorded before the handler runs, so a handler that reads last() sees this status; an Ok
    // result is recorded too and replaces an earlier failure.
    last_ = status;
    if (status != Status::Ok && onError_) {
        // The callers of the image classes look at results, not at
        // exceptions; a listener that throws must not change that.
        try {
            onError_(status, GdiErrorString(static_cast<std::int32_t>(status)));
        } catch (...) {
        }
    }
    return status;
}

} // namespace tavrel::imaging

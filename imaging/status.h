#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace tavrel::imaging {

// Results of the image classes, numbered like the GDI+ Status values that
// the program has always reported, so that a number means the same in every
// version of it.
enum class Status : std::int32_t {
    Ok = 0,
    GenericError = 1,
    InvalidParameter = 2,
    OutOfMemory = 3,
    ObjectBusy = 4,
    InsufficientBuffer = 5,
    NotImplemented = 6,
    Win32Error = 7,
    WrongState = 8,
    Aborted = 9,
    FileNotFound = 10,
    ValueOverflow = 11,
    AccessDenied = 12,
    UnknownImageFormat = 13,
    FontFamilyNotFound = 14,
    FontStyleNotFound = 15,
    NotTrueTypeFont = 16,
    UnsupportedGdiplusVersion = 17,
    GdiplusNotInitialized = 18,
    PropertyNotFound = 19,
    PropertyNotSupported = 20,
};

// The text of a status value. 0 and values outside the table read
// "Unknown GDI+ Error": the text exists only to describe failures.
std::string_view GdiErrorString(std::int32_t status);

// The Error event of the image classes.
using ErrorHandler = std::function<void(Status status, std::string_view text)>;

// CurErr and the Error event, shared by the image classes: every status a
// member produces passes through Check.
class StatusReporter {
  public:
    explicit StatusReporter(ErrorHandler onError) : onError_(std::move(onError)) {}

    void setHandler(ErrorHandler onError) { onError_ = std::move(onError); }
    Status last() const { return last_; }

    // Records the status; a failure is also announced. Returns the status.
    Status Check(Status status) noexcept;

  private:
    ErrorHandler onError_;
    Status last_ = Status::Ok;
};

} // namespace tavrel::imaging

#pragma once

#include <array>
#include <string>

namespace tavrel::persist {

// The interface texts of the loaded language, numbered from 1. All are empty
// until a language file has been read.
class LanguageStrings {
  public:
    // Lines of a language file; lines 89 to 108 are optional (the failure
    // status, what some desktops do not allow, then the texts of the monitor
    // choice, the clipboard, the pointer and the notice after a capture).
    static constexpr int kLineCount = 108;

    const std::string& line(int number) const {
        static const std::string empty;
        return number >= 1 && number <= kLineCount ? lines_[static_cast<std::size_t>(number)]
                                                   : empty;
    }
    void setLine(int number, std::string text) {
        if (number >= 1 && number <= kLineCount) {
            lines_[static_cast<std::size_t>(number)] = std::move(text);
        }
    }

  private:
    std::array<std::string, kLineCount + 1> lines_;
};

// Language lines the capture path and the option rules use.
namespace line {
inline constexpr int kSaving = 77;
inline constexpr int kIdle = 78;
inline constexpr int kAutoRunning = 79;
inline constexpr int kMessageTitle = 80;
inline constexpr int kStartupFailed = 81;
inline constexpr int kNotANumber = 83;
inline constexpr int kBadSize = 84;
inline constexpr int kCaptureFailed = 89;
inline constexpr int kKeysBoundByDesktop = 90;
inline constexpr int kKeysNotWatched = 91;
inline constexpr int kNoWindowPicking = 92;
inline constexpr int kWholeScreenOnly = 93;
inline constexpr int kMonitorsLabel = 94;
inline constexpr int kPrimaryMonitor = 95; // the entries of the monitor list, in its order
inline constexpr int kMonitorUnderPointer = 96;
inline constexpr int kAllMonitors = 97;
inline constexpr int kCopyToClipboard = 98;
inline constexpr int kShowPointer = 99;
inline constexpr int kNotifyWhenHidden = 100;
inline constexpr int kMonitorsHint = 101;
inline constexpr int kClipboardHint = 102;
inline constexpr int kPointerHint = 103;
inline constexpr int kNotifyHint = 104;
inline constexpr int kCaptureSaved = 105; // the notice's title
inline constexpr int kOpenFolder = 106;   // the notice's action
inline constexpr int kClipboardNeedsFocus = 107;
inline constexpr int kOpenCapture = 108; // the notice's default action
} // namespace line

} // namespace tavrel::persist

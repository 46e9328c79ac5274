#pragma once

#include <string>

namespace tavrel::capture {

// Which monitors a standard capture takes.
enum MonitorChoice : int { kPrimaryMonitor = 0, kMonitorUnderPointer = 1, kAllMonitors = 2 };

// A check box value: 0 clear, 1 set, 2 greyed (only a hand-edited
// configuration file produces it). A flag taken from a check box is on only
// at 1.
enum CheckValue : int { kClear = 0, kSet = 1, kGreyed = 2 };

// The option values as the window's controls hold them at one moment. Texts
// stay texts: numbers are read from them where they are used.
struct Settings {
    std::string outputDir;
    std::string standardHotkey = "F12";
    std::string regionHotkey = "F11";
    std::string itemHotkey = "F10";
    std::string format = "JPG";
    std::string jpegQuality = "80";
    std::string nameTemplate = "Screenshot#";
    std::string startNumber = "0";
    int stampDateTime = kClear;
    int autoCapture = kClear;
    std::string autoSeconds = "5";
    int activeWindowOnly = kClear;
    int beep = kClear;
    bool resizeAbsolute = true;
    bool resizeRelative = false;
    std::string width = "1024";
    std::string height = "768";
    std::string percent = "100";
    std::string filter = "Bilinear +";
    int resizeStandard = kSet;
    int resizeRegion = kClear;
    int resizeItem = kClear;
    std::string language;
    std::string theme = "Default";
    int startWithWindows = kClear;
    int startInTray = kClear;
    // Options newer than the 27-line file; a file without them gets these.
    int standardMonitors = kPrimaryMonitor;
    int copyToClipboard = kClear;
    int drawPointer = kClear;
    int notifyWhenHidden = kSet;
};

} // namespace tavrel::capture

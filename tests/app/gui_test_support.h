#pragma once

#include "tests/support/test_display.h"

#include <QString>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class QTimer;
class QWidget;

namespace tavrel::test {

// The private display of the widget tests.
extern TestDisplay* gDisplay;

// Closes every message box that appears while it lives, remembering texts.
class MessageCatcher {
  public:
    MessageCatcher();
    ~MessageCatcher();
    struct Message {
        QString text;
        QString title;
        bool error = false;
    };
    const std::vector<Message>& messages() const { return messages_; }

  private:
    void poll();
    std::vector<Message> messages_;
    QTimer* timer_;
};

// A fresh folder under the temporary folder, removed with the object.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    const std::filesystem::path& path() const { return path_; }
    std::vector<std::string> files() const; // names, sorted

  private:
    std::filesystem::path path_;
};

// Pixels of an image file or of the screen: RGB, 3 bytes a pixel.
struct Rgb {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};
Rgb ReadImageFile(const std::filesystem::path& file);
Rgb ReadScreen(const std::string& display);

// Waits, processing events, until the condition holds or the time is up.
bool WaitFor(const std::function<bool()>& condition, int milliseconds = 5000);

} // namespace tavrel::test

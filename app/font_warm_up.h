#pragma once

#include <thread>

namespace tavrel::app {

// Reads the font configuration on a second thread while the toolkit connects
// to the display. Parsing the configuration files is the largest single cost
// of the first text the window lays out, and nothing else needs the thread in
// the meantime. Joined when the object goes.
class FontWarmUp {
  public:
    FontWarmUp();
    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;

  private:
    std::jthread thread_;
};

} // namespace tavrel::app

#pragma once

#include <QImage>
#include <filesystem>
#include <future>
#include <map>
#include <optional>
#include <string>

namespace tavrel::app {

struct ConfigPlaces;

// Decodes the pictures of the theme the configuration names on a worker
// thread while the main window is being built, so that the start-up theme
// load only has to turn them into pixmaps. Only a cache: a picture it does
// not hold is read the usual way.
class ThemePrefetch {
  public:
    using Pictures = std::map<std::filesystem::path, QImage>;

    // Starts decoding the theme's pictures (none when no worker can start).
    ThemePrefetch(std::filesystem::path themeFolder, std::string themeName);
    // Waits for the worker.
    ~ThemePrefetch();
    ThemePrefetch(const ThemePrefetch&) = delete;
    ThemePrefetch& operator=(const ThemePrefetch&) = delete;

    // The decoded picture of a file of the named theme, handed over once; a
    // null image when the worker did not decode it.
    QImage take(const std::string& themeName, const std::filesystem::path& file);

  private:
    std::string themeName_;
    std::future<Pictures> work_;
    std::optional<Pictures> pictures_;
};

// The theme the configuration file names, read without applying anything;
// "Default" when the file is missing or does not get as far.
std::string ConfiguredThemeName(const ConfigPlaces& places);

} // namespace tavrel::app

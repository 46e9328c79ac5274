/*
 * Decodes a theme's pictures ahead of time on a worker thread and hands them out one at a time.
 * The constructor starts the worker, which runs the theme loader with a receiver that decodes each
 * picture file into a map keyed by path and ignores colours. On its first use, take waits for that
 * map, then moves each requested picture out and removes it. The destructor waits for the worker,
 * so the worker never outlives the object.
 */
#include "app/theme_prefetch.h"

#include "app/config_binding.h"
#include "app/picture_file.h"
#include "persist/theme_file.h"
#include "ui/numbers.h"

#include <system_error>

namespace tavrel::app {

namespace {

class Decoder : public persist::ThemeReceiver {
  public:
    explicit Decoder(ThemePrefetch::Pictures& pictures) : pictures_(pictures) {}
    bool loadPicture(persist::PictureSlot, const std::filesystem::path& file) override {
        QImage image = ReadPictureFile(QString::fromStdString(file.string()));
        if (image.isNull()) {
            // A null image is not stored, so take later returns a null image for this file.
            return false;
        }
        // emplace keeps the first picture decoded for a path if the loader names the same file
        // twice.
        pictures_.emplace(file, std::move(image));
        return true;
    }
    void setColour(persist::ThemeColour, std::int32_t) override {}

  private:
    ThemePrefetch::Pictures& pictures_;
};

} // namespace

ThemePrefetch::ThemePrefetch(std::filesystem::path themeFolder, std::string themeName)
    : themeName_(std::move(themeName)) {
    try {
        work_ =
            std::async(std::launch::async, [folder = std::move(themeFolder), name = themeName_] {
                Pictures pictures;
                Decoder decoder(pictures);
                (void)persist::LoadThemeFile(folder, name, decoder);
                return pictures;
            });
    } catch (const std::system_error&) {
        // No thread: the theme is read on the main thread as usual.
    }
}

ThemePrefetch::~ThemePrefetch() {
    if (work_.valid()) {
        work_.wait();
    }
}

QImage ThemePrefetch::take(const std::string& themeName, const std::filesystem::path& file) {
    // Pictures are kept only for the theme the worker read; any other name gets a null image.
    if (themeName != themeName_) {
        return {};
    }
    if (!pictures_) {
        // The first call blocks until the worker is done. A future's get can be called only once,
        // so its result is kept in pictures_. Without a worker, an empty map makes every take
        // return a null image.
        pictures_ = work_.valid() ? work_.get() : Pictures{};
    }
    const auto found = pictures_->find(file);
    if (found == pictures_->end()) {
        return {};
    }
    // The picture is moved out and its entry erased, so asking for the same file again returns a
    // null image.
    QImage image = std::move(found->second);
    pictures_->erase(found);
    return image;
}

std::string ConfiguredThemeName(const ConfigPlaces& places) {
    persist::SettingsConfigTarget target;
    // The outcome of the load is ignored, so a missing or partial file leaves whatever theme the
    // target started with.
    const persist::ConfigReadContext context{"", places.themeFolder, ui::CurrentDecimalSeparator()};
    (void)persist::LoadConfigFile(places.configFile, context, target);
    return target.settings.theme;
}

} // namespace tavrel::app

// Feeds arbitrary bytes to the theme reader as the contents of a theme file.
#include "persist/theme_file.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Takes every picture, so that the colour lines are read too; checks that
// what the reader hands over stays inside the slots a theme has.
class CheckingReceiver : public tavrel::persist::ThemeReceiver {
  public:
    bool loadPicture(tavrel::persist::PictureSlot slot,
                     const std::filesystem::path& file) override {
        using tavrel::persist::PictureGroup;
        const int slots = slot.group == PictureGroup::MainBtn                                  ? 8
                          : slot.group == PictureGroup::Other                                  ? 4
                          : slot.group == PictureGroup::Act || slot.group == PictureGroup::Peq ? 2
                                                                                               : 1;
        if (slot.index < 0 || slot.index >= slots || file.empty()) {
            __builtin_trap();
        }
        ++pictures;
        return true;
    }
    void setColour(tavrel::persist::ThemeColour, std::int32_t) override { ++colours; }

    int pictures = 0;
    int colours = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    tavrel::ui::AnsiLineReader lines(bytes);
    CheckingReceiver receiver;
    const bool complete = tavrel::persist::ReadThemeLines(lines, "/theme", receiver);
    if (complete != (receiver.pictures == tavrel::persist::kThemePictureCount &&
                     receiver.colours == tavrel::persist::kThemeColourCount)) {
        __builtin_trap();
    }
    // The same bytes as a single colour line and as a theme's name.
    (void)tavrel::persist::ParseThemeColour(bytes);
    (void)tavrel::persist::ThemeFilePath("/theme", bytes);
    return 0;
}

#include "capture/capture_saver.h"

#include "capture/directory_test.h"
#include "capture/file_naming.h"
#include "capture/image_writer.h"
#include "capture/option_rules.h"
#include "capture/save_context.h"
#include "capture/target_size.h"
#include "persist/language_strings.h"
#include "ui/time_text.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrel::capture {
namespace {

bool PathExists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// A fresh, empty file in the destination folder for the image to be written
// into before it gets its name; empty on failure with the reason in error.
std::string MakeTemporaryFile(const std::string& folder, std::string& error) {
    std::string name = folder + "/.tavrel-capture-XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        error = "cannot write in " + folder + ": " + std::strerror(errno);
        return {};
    }
    ::close(fd);
    return name;
}

// Gives the written file its final name. A name that carries the running
// number must not replace an existing file; a fixed name replaces its file.
int CommitName(const std::string& from, const std::string& to, bool replace) {
    if (replace) {
        return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    }
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0 ? 0
                                                                                            : errno;
}

std::string Extension(const std::string& path) {
    return path.size() >= 3 ? path.substr(path.size() - 3) : path;
}

} // namespace

CaptureSaver::CaptureSaver(SaveContext& context, std::string soundFile, Clock clock)
    : context_(context), soundFile_(std::move(soundFile)), clock_(std::move(clock)) {}

bool CaptureSaver::SaveCapture(CapturedPicturePtr picture, bool resize, InterpolationMode mode) {
    const Settings settings = context_.settings();
    std::int16_t& counter = context_.captureCounter();

    if (!DirectoryExists(settings.outputDir)) {
        context_.showFailure("capture not saved: the folder " + settings.outputDir +
                             " does not exist");
        return false;
    }
    context_.showStatus(persist::line::kSaving);

    const auto finish = [&](bool written, const std::string& failure) {
        context_.showStartNumber(counter);
        if (written) {
            context_.showStatus(settings.autoCapture == kClear ? persist::line::kIdle
                                                               : persist::line::kAutoRunning);
        } else {
            context_.showFailure(failure);
        }
        return written;
    };

    const std::tm now = ui::LocalTime(clock_());
    const bool numbered = settings.nameTemplate.find('#') != std::string::npos;
    auto name = ChooseCaptureName(settings, counter, now, PathExists);
    if (!name) {
        return finish(false, "capture not saved: every number up to 32767 is taken in " +
                                 settings.outputDir);
    }

    EncodeRequest request;
    request.extension = Extension(name->path);
    request.mode = mode;
    const auto target = TargetSize({picture->width(), picture->height()}, resize, settings);
    const auto quality = ReadOptionWholeNumber(settings.jpegQuality);
    if (!target || (request.extension == "jpg" && !quality)) {
        return finish(false, "capture not saved: the size or quality option is not a number");
    }
    request.target = *target;
    request.jpegQuality = quality.value_or(80);

    std::string error;
    const std::string temporary = MakeTemporaryFile(FolderOf(name->path), error);
    if (temporary.empty()) {
        return finish(false, "capture not saved: " + error);
    }
    if (auto failed = WriteImageFile(*picture, request, temporary)) {
        std::remove(temporary.c_str());
        return finish(false, "capture not saved as " + name->path + ": " + *failed);
    }
    picture.reset();

    // Another program may take the chosen name between the choice and the
    // rename; then the next free number is tried.
    int result = CommitName(temporary, name->path, !numbered);
    while (result == EEXIST && numbered &&
           name->counter < std::numeric_limits<std::int16_t>::max()) {
        name = ChooseCaptureName(settings, static_cast<std::int16_t>(name->counter + 1), now,
                                 PathExists);
        if (!name) {
            break;
        }
        result = CommitName(temporary, name->path, false);
    }
    if (result != 0 || !name) {
        std::remove(temporary.c_str());
        return finish(false, "capture not saved as " + (name ? name->path : settings.outputDir) +
                                 ": " + std::strerror(result != 0 ? result : EEXIST));
    }
    // Readable like any file the user saves (mkstemp makes it private).
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(name->path.c_str(), 0666 & ~mask);

    if (settings.beep == kSet) {
        sound_.Play(soundFile_);
    }
    counter = name->counter < std::numeric_limits<std::int16_t>::max()
                  ? static_cast<std::int16_t>(name->counter + 1)
                  : name->counter;
    return finish(true, {});
}

} // namespace tavrel::capture

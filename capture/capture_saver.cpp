/*
 * Saves one grabbed picture as an image file in the configured folder. SaveCapture checks the
 * folder, picks a free name from the template and running number, works out the target size and
 * JPEG quality, and writes through a PendingCapture. Only after that does the file get its final
 * name, and the next number is tried when the chosen name was taken meanwhile. Every outcome
 * passes through the local finish, which shows the start number and then either a status line or
 * the failure text through the SaveContext. The context's running number moves on only after a
 * name was taken.
 */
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
#include <cstring>
#include <limits>
#include <sys/stat.h>

namespace tavrel::capture {
namespace {

// lstat does not follow links, so a dangling symbolic link still counts as a taken name.
bool PathExists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// "shots/cap 1.png" gives "shots"; a bare name with no slash gives the current folder ".".
std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// The last three characters, e.g. "shots/cap 1.jpg" gives "jpg"; the result is compared with "jpg"
// to decide whether a quality is needed.
std::string Extension(const std::string& path) {
    return path.size() >= 3 ? path.substr(path.size() - 3) : path;
}

} // namespace

CaptureSaver::CaptureSaver(SaveContext& context, std::string soundFile, Clock clock,
                           FileSystemCalls fileSystem)
    : context_(context), soundFile_(std::move(soundFile)), clock_(std::move(clock)),
      fileSystem_(std::move(fileSystem)) {}

bool CaptureSaver::SaveCapture(CapturedPicturePtr picture, bool resize, InterpolationMode mode) {
    // The settings are copied, so the whole save works from one set of options; the counter is a
    // reference, so the final update lands in the context.
    const Settings settings = context_.settings();
    std::int16_t& counter = context_.captureCounter();

    if (!DirectoryExists(settings.outputDir)) {
        context_.showFailure("capture not saved: the folder " + settings.outputDir +
                             " does not exist");
        return false;
    }
    context_.showStatus(persist::line::kSaving);

    // Returns its argument, so each early exit can be written as return finish(...).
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
    // With no '#' in the template the name cannot change, so a taken name is not retried with
    // another number.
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
    // A quality that is not a number fails only a JPEG; other formats carry the fallback of 80
    // without using it.
    if (!target || (request.extension == "jpg" && !quality)) {
        return finish(false, "capture not saved: the size or quality option is not a number");
    }
    request.target = *target;
    request.jpegQuality = quality.value_or(80);

    // Tested before the PendingCapture is made, so an oversized picture creates nothing in the
    // folder.
    if (!WithinWritableSize(request.target)) {
        return finish(false, "capture not saved: " + std::to_string(request.target.width) + " x " +
                                 std::to_string(request.target.height) +
                                 " pixels is larger than an image can be written (" +
                                 WritableSizeText() + ")");
    }

    PendingCapture file(FolderOf(name->path), fileSystem_);
    if (!file.ok()) {
        return finish(false, "capture not saved: " + file.error());
    }
    if (auto failed = WriteImageFile(*picture, request, file.descriptor())) {
        return finish(false, "capture not saved as " + name->path + ": " + *failed);
    }
    // Drops this reference to the pixels once they are encoded, before the slower completion and
    // naming.
    picture.reset();
    if (const int error = file.Complete(); error != 0) {
        return finish(false, "capture not saved as " + name->path + ": " + std::strerror(error));
    }

    // Another program may take the chosen name between the choice and the
    // naming; then the next free number is tried.
    int result = file.Name(name->path, !numbered);
    // The search restarts one above the number just lost and stops at 32767, the int16 limit, so
    // the loop cannot wrap.
    while (result == EEXIST && numbered &&
           name->counter < std::numeric_limits<std::int16_t>::max()) {
        name = ChooseCaptureName(settings, static_cast<std::int16_t>(name->counter + 1), now,
                                 PathExists);
        if (!name) {
            break;
        }
        result = file.Name(name->path, false);
    }
    if (result == PendingCapture::kSwapped) {
        return finish(false, "capture not saved as " + name->path +
                                 ": another user of the folder replaced the file being written");
    }
    // A missing name here means the retry search found every number taken; that is reported as
    // EEXIST against the folder.
    if (result != 0 || !name) {
        return finish(false, "capture not saved as " + (name ? name->path : settings.outputDir) +
                                 ": " + std::strerror(result != 0 ? result : EEXIST));
    }

    if (settings.beep == kSet) {
        sound_.Play(soundFile_);
    }
    // The next start is one past the number used, e.g. a save as 41 leaves 42. A save as 32767
    // leaves 32767, since the number cannot go higher.
    counter = name->counter < std::numeric_limits<std::int16_t>::max()
                  ? static_cast<std::int16_t>(name->counter + 1)
                  : name->counter;
    // finish runs before captureSaved, so the new start number and status are shown before the
    // saved path is passed on.
    const bool written = finish(true, {});
    context_.captureSaved(name->path);
    return written;
}

} // namespace tavrel::capture

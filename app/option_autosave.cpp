#include "app/option_autosave.h"

#include "app/config_binding.h"
#include "persist/config_file.h"
#include "ui/widgets/check_box.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace tavrel::app {
namespace {

// Long enough for a word typed in a box to become one write.
constexpr int kSettleMs = 400;

// The newest options not yet on disk, for the exit the toolkit takes when the
// display connection breaks (it calls exit(1) from inside the event loop).
// Only plain bytes and a path, so that writing them needs no toolkit.
struct PendingWrite {
    std::filesystem::path file;
    std::optional<std::string> bytes;
};

PendingWrite& Pending() {
    static PendingWrite pending;
    return pending;
}

void WritePendingAtExit() {
    PendingWrite& pending = Pending();
    if (!pending.bytes) {
        return;
    }
    const ui::FileStatus status = persist::SaveConfigBytes(pending.file, *pending.bytes);
    pending.bytes.reset();
    if (!status.ok()) {
        std::fprintf(stderr, "tavrel-screenshot: the options were not saved: %s\n",
                     status.error.c_str());
    }
}

} // namespace

OptionAutosave::OptionAutosave(ConfigBinding& config, QWidget& window)
    : config_(config), window_(window) {
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    connect(&settle_, &QTimer::timeout, this, &OptionAutosave::Flush);
    // The record first: exit handlers run in the reverse order of their
    // registration, and its destructor is one of them.
    Pending();
    static const bool registered = std::atexit(WritePendingAtExit) == 0;
    (void)registered;
}

OptionAutosave::~OptionAutosave() {
    // The event loop may end without the window closing (the session
    // manager's quit); what changed since the last write is written here,
    // and a failure is told even when an earlier one was: these options are
    // lost for good.
    settle_.stop();
    if (watching_ && config_.loaded() && config_.changedSinceWrite()) {
        const ui::FileStatus saved = config_.SaveConfig().file;
        if (!saved.ok()) {
            std::fprintf(stderr, "tavrel-screenshot: the options were not saved: %s\n",
                         saved.error.c_str());
        }
    }
    Pending().bytes.reset();
}

void OptionAutosave::Watch() {
    watching_ = true;
    config_.takeCurrentAsWritten();
    for (QLineEdit* field : window_.findChildren<QLineEdit*>()) {
        connect(field, &QLineEdit::textChanged, this, &OptionAutosave::changed);
    }
    for (QComboBox* list : window_.findChildren<QComboBox*>()) {
        connect(list, &QComboBox::currentIndexChanged, this, &OptionAutosave::changed);
    }
    for (QAbstractButton* button : window_.findChildren<QAbstractButton*>()) {
        if (auto* box = qobject_cast<ui::CheckBox*>(button)) {
            connect(box, &ui::CheckBox::valueChanged, this, &OptionAutosave::changed);
        } else if (button->isCheckable()) {
            connect(button, &QAbstractButton::toggled, this, &OptionAutosave::changed);
        }
    }
}

void OptionAutosave::Flush() {
    settle_.stop();
    // A start that ended before it was done (no language to speak) leaves the
    // file as it found it, as when its window never opened.
    if (!watching_ || !config_.loaded() || !config_.changedSinceWrite()) {
        Pending().bytes.reset();
        return;
    }
    const ui::FileStatus saved = config_.SaveConfig().file;
    if (saved.ok()) {
        Pending().bytes.reset();
        failureShown_ = false;
        // A file the user made read-only is kept as the user's wish; the
        // window says so once, as the line on standard error does.
        if (saved.readOnly && !readOnlyShown_) {
            readOnlyShown_ = true;
            emit writeFailed(
                QStringLiteral("%1 is read-only: the options are not saved in it")
                    .arg(QString::fromStdString(config_.places().configFile.string())));
        }
        return;
    }
    // The bytes stay pending for a sudden end. A folder that stays
    // unwritable fails at every change: told at each, the failure would
    // drown what the window says; told never, the user would learn of it
    // only when every option since is lost.
    if (!failureShown_) {
        failureShown_ = true;
        std::fprintf(stderr, "tavrel-screenshot: cannot save the options: %s\n",
                     saved.error.c_str());
        emit writeFailed(QString::fromStdString(saved.error));
    }
}

void OptionAutosave::Finish() {
    settle_.stop();
    watching_ = false;
    Pending().bytes.reset();
}

void OptionAutosave::changed() {
    if (!watching_ || !config_.loaded()) {
        return;
    }
    PendingWrite& pending = Pending();
    pending.file = config_.places().configFile;
    pending.bytes = config_.currentFile();
    settle_.start();
}

} // namespace tavrel::app

#include "platform/generic_window_system.h"

#include <QCoreApplication>
#include <QWidget>

namespace tavrel::platform {
namespace {

class GenericWindowSystem final : public WindowSystem {
  public:
    std::unique_ptr<PointerPositions> WatchPointer(WId /*window*/) override { return nullptr; }

    void ProcessPendingEvents() override {
        // Twice, as on X11: what the first turn's requests brought back
        // (exposures of windows just uncovered) runs in the second.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    void HideFromScreen(QWidget& window) override {
        window.hide();
        ProcessPendingEvents();
    }
};

} // namespace

std::unique_ptr<WindowSystem> MakeGenericWindowSystem() {
    return std::make_unique<GenericWindowSystem>();
}

} // namespace tavrel::platform

// The test desktop of a Wayland desktop that lets programs read the screen
// only through the desktop portal: headless sway with the portal on a private
// bus, and the program's portal display in this process, with the toolkit's
// application on sway and the bus of the portal.
#include "platform/portal/portal_backend.h"
#include "tests/support/eventually.h"
#include "tests/support/portal_session.h"
#include "tests/support/sway_desktop.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <cstdio>
#include <cstdlib>

namespace tavrel::test {
namespace {

class PortalTestDesktop final : public SwayTestDesktop {
  public:
    static std::unique_ptr<TestDesktop> Start(const std::vector<Monitor>& monitors) {
        // Qt keeps its session bus for the life of the process.
        static bool started = false;
        if (started || QCoreApplication::instance() != nullptr) {
            std::fprintf(stderr, "PortalTestDesktop: one per process\n");
            return nullptr;
        }
        started = true;
        std::unique_ptr<PortalTestDesktop> desktop(new PortalTestDesktop);
        if (!desktop->Setup(monitors)) {
            return nullptr;
        }
        desktop->portal_ = PortalSession::Start(desktop->sway());
        if (!desktop->portal_) {
            return nullptr;
        }
        auto environment = desktop->sway().Environment();
        for (const std::string& entry : desktop->portal_->Environment()) {
            environment.push_back(entry);
        }
        for (const std::string& entry : environment) {
            const auto equals = entry.find('=');
            const std::string name = entry.substr(0, equals);
            const std::string value = entry.substr(equals + 1);
            if (value.empty()) {
                unsetenv(name.c_str());
            } else {
                setenv(name.c_str(), value.c_str(), 1);
            }
        }
        desktop->application_ = std::make_unique<QGuiApplication>(argc_, argv_);
        return desktop;
    }

    platform::Backend MakeBackend() override { return platform::MakePortalBackend(); }
    std::optional<ProgramProcess::Desktop> ProgramDesktop() override {
        auto desktop = SwayTestDesktop::ProgramDesktop();
        for (const std::string& entry : portal_->Environment()) {
            desktop->environment.push_back(entry);
        }
        return desktop;
    }
    bool readsAnswerLater() const override { return true; }
    platform::Rect primaryForPrograms() const override {
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (screen == nullptr) {
            return {};
        }
        const QRect r = screen->geometry();
        return {r.x(), r.y(), r.width(), r.height()};
    }
    bool WaitFor(const std::function<bool()>& condition) override {
        return Eventually([&] {
            QCoreApplication::processEvents();
            return condition();
        });
    }

  private:
    PortalTestDesktop() = default;
    static inline int argc_ = 1;
    static inline char name_[] = "display_conformance";
    static inline char* argv_[] = {name_, nullptr};
    // Declared after the portal: the application goes first, while its
    // compositor and bus are still there.
    std::unique_ptr<PortalSession> portal_;
    std::unique_ptr<QGuiApplication> application_;
};

} // namespace

DesktopKind PortalDesktop() {
    return {"Portal", true, true, PortalTestDesktop::Start};
}

} // namespace tavrel::test

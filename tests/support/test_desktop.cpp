/*
 * Shared helpers for the desktop tests: the default list of desktop kinds, how gtest prints a
 * kind, a guard for kinds that may start only once per process, and keysym names of capture keys.
 */
#include "tests/support/test_desktop.h"

#include "tests/support/eventually.h"

#include <set>

namespace tavrel::test {

bool TestDesktop::WaitFor(const std::function<bool()>& condition) {
    return Eventually(condition);
}

std::vector<DesktopKind> EveryDesktop() {
    return {XvfbDesktop(), SwayDesktop(), PortalDesktop(), FakeDesktop()};
}

void PrintTo(const DesktopKind& kind, std::ostream* out) {
    *out << kind.name;
}

bool StartedBeforeInThisProcess(const DesktopKind& kind) {
    static std::set<std::string> started;
    // The check short-circuits, so kinds that may start many times are never recorded; for the
    // others, insert reports false on the second and later starts of the same name.
    return kind.onePerProcess && !started.insert(kind.name).second;
}

std::string KeysymName(std::int32_t keyCode) {
    if (const int f = platform::FunctionKeyOf(keyCode); f != 0) {
        return "F" + std::to_string(f);
    }
    if (const int digit = platform::KeypadDigitOf(keyCode); digit != 0) {
        return "KP_" + std::to_string(digit);
    }
    return {};
}

} // namespace tavrel::test

#include "tests/support/test_desktop.h"

#include "tests/support/eventually.h"

namespace tavrel::test {

bool TestDesktop::WaitFor(const std::function<bool()>& condition) {
    return Eventually(condition);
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

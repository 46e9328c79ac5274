#include "tests/support/test_desktop.h"

#include "tests/support/eventually.h"

namespace tavrel::test {

bool TestDesktop::WaitFor(const std::function<bool()>& condition) {
    return Eventually(condition);
}

} // namespace tavrel::test

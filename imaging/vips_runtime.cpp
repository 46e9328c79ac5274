#include "imaging/vips_runtime.h"

#include <vips/vips.h>

namespace tavrel::imaging {

bool StartVips() {
    static const bool started = [] {
        if (VIPS_INIT("tavrel-screenshot") != 0) {
            vips_error_clear();
            return false;
        }
        // Every capture is new: cached operations would only pin the
        // pixels of earlier captures in this long-running program.
        vips_cache_set_max(0);
        return true;
    }();
    return started;
}

} // namespace tavrel::imaging

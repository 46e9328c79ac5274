#include "app/font_warm_up.h"

#include <fontconfig/fontconfig.h>

namespace tavrel::app {

// Safe beside the toolkit's own use: the library builds its configuration
// once, and a second thread asking meanwhile builds its own and drops it.
FontWarmUp::FontWarmUp() : thread_([] { FcInit(); }) {}

} // namespace tavrel::app

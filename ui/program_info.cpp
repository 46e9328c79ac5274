#include "ui/program_info.h"

namespace tavrel::ui {

Version ProgramVersion() {
    return {TAVREL_VERSION_MAJOR, TAVREL_VERSION_MINOR, TAVREL_VERSION_REVISION};
}

} // namespace tavrel::ui

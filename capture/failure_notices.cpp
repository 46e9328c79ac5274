#include "capture/failure_notices.h"

#include "persist/language_strings.h"

namespace tavrel::capture {

void FailureNotices::statusShown(int languageLine) {
    // "Saving" comes before every attempt, the failing ones too.
    if (languageLine != persist::line::kSaving) {
        toldInRun_ = false;
    }
}

} // namespace tavrel::capture

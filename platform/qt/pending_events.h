#pragma once

namespace tavrel::platform {

// Lets pending window events run (nested in the caller), then waits until the
// X server has carried out everything this program's windows asked for up to
// now: a grab that follows through another connection then sees the windows
// as they were just shown, hidden or repainted.
void ProcessPendingEvents();

} // namespace tavrel::platform

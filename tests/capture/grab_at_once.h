/*
 * Turns the grabs of capture, which hand their picture to a callback, into plain calls that return
 * it, for tests whose display reads the screen itself. GrabbedAtOnce gives the grab a callback
 * that stores the picture, then checks that the picture was stored before the grab returned. Each
 * of the four wrappers forwards its arguments to one of the matching Then functions through
 * GrabbedAtOnce.
 */
#pragma once

#include "capture/grab.h"

#include <gtest/gtest.h>

#include <utility>

namespace tavrel::test {

// The grabs of displays that read the screen themselves, which hand their
// picture over before they return; a grab that has not is a failure.
template <typename Grab> capture::CapturedPicturePtr GrabbedAtOnce(Grab grab) {
    capture::CapturedPicturePtr picture;
    // The callback holds `picture` by reference, so it may be used only while this call runs.
    grab([&picture](capture::CapturedPicturePtr got) { picture = std::move(got); });
    // If the callback never ran, the test is marked failed but goes on, and an empty picture is
    // returned so that callers can dereference the result without checking for null.
    if (!picture) {
        ADD_FAILURE() << "the picture was not handed over at once";
        picture = std::make_shared<const capture::CapturedPicture>();
    }
    return picture;
}

inline capture::CapturedPicturePtr GrabWindowArea(platform::Display& display,
                                                  platform::WindowId window, bool clientArea,
                                                  int left, int top, int width, int height) {
    return GrabbedAtOnce([&](capture::PictureDone done) {
        capture::GrabWindowAreaThen(display, window, clientArea, left, top, width, height,
                                    std::move(done));
    });
}

inline capture::CapturedPicturePtr GrabScreen(platform::Display& display) {
    return GrabbedAtOnce(
        [&](capture::PictureDone done) { capture::GrabScreenThen(display, std::move(done)); });
}

inline capture::CapturedPicturePtr GrabWindow(platform::Display& display,
                                              platform::WindowId window) {
    return GrabbedAtOnce([&](capture::PictureDone done) {
        capture::GrabWindowThen(display, window, std::move(done));
    });
}

inline capture::CapturedPicturePtr GrabForegroundWindow(platform::Display& display) {
    return GrabbedAtOnce([&](capture::PictureDone done) {
        capture::GrabForegroundWindowThen(display, std::move(done));
    });
}

} // namespace tavrel::test

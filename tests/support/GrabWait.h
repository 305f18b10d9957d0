#pragma once

#include "desktop/ScreenGrabber.h"

#include <vector>

// Results of grabs as they arrive, for tests that wait for them.
struct GrabWait {
    std::vector<ScreenGrabber::Result> results;
    std::vector<int> order;

    // A `done` that records the result under `tag`.
    ScreenGrabber::Done Recorder(int tag = 0) {
        return [this, tag](const ScreenGrabber::Result& r) {
            results.push_back(r);
            order.push_back(tag);
        };
    }
    // Waits (the event loop running) until `count` results are in.
    bool WaitFor(std::size_t count, int timeoutMs = 60000);
};

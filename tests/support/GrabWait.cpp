#include "support/GrabWait.h"

#include <QtTest>

bool GrabWait::WaitFor(std::size_t count, int timeoutMs) {
    return QTest::qWaitFor([&] { return results.size() >= count; }, timeoutMs);
}

// Whether the X server is XWayland: true under sway's XWayland, false under
// Xvfb. Which one this run has is told by SNAPVANE_EXPECT_XWAYLAND (1 or 0),
// set where the test is registered.

#include "desktop/x11/XWayland.h"

#include <QtTest>

#include <memory>

namespace {

struct Disconnect {
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};
using Connection = std::unique_ptr<xcb_connection_t, Disconnect>;

} // namespace

class TestXWayland : public QObject {
    Q_OBJECT

private slots:
    void detectsTheServer() {
        const QByteArray expected = qgetenv("SNAPVANE_EXPECT_XWAYLAND");
        QVERIFY2(expected == "1" || expected == "0", "SNAPVANE_EXPECT_XWAYLAND must be 1 or 0");
        Connection c(xcb_connect(nullptr, nullptr));
        QVERIFY2(!xcb_connection_has_error(c.get()), "no X server on DISPLAY");
        QCOMPARE(IsXWayland(c.get()), expected == "1");
    }

    void noServerIsNotXWayland() {
        QVERIFY(!IsXWayland(nullptr));
        Connection broken(xcb_connect(":987", nullptr));
        QVERIFY(xcb_connection_has_error(broken.get()));
        QVERIFY(!IsXWayland(broken.get()));
    }
};

QTEST_GUILESS_MAIN(TestXWayland)
#include "tst_xwayland.moc"

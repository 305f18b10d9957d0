// The platform chosen away from a plain X server, on a desktop that offers
// no way to read the screen and no hotkey portal: it refuses, saying so, and
// says what the user can do instead.
#include "common/AppError.h"
#include "desktop/Platform.h"
#include "desktop/wayland/GlobalShortcutsPortal.h"
#include "desktop/wayland/WaylandPlatform.h"
#include "desktop/wayland/WaylandScreenGrabber.h"
#include "support/EnvVar.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

#include <optional>

namespace {

// Neither a compositor nor a session bus to ask.
struct NothingToAsk {
    EnvVar wayland{"WAYLAND_DISPLAY", true, "snapvane-test-no-such-display"};
    EnvVar bus{"DBUS_SESSION_BUS_ADDRESS", true, "unix:path=/nonexistent/snapvane-test-bus"};
};

std::optional<ScreenGrabber::Result> GrabOnce(ScreenGrabber& grabber) {
    QImage image;
    std::optional<ScreenGrabber::Result> result;
    grabber.Grab(image, true, [&](const ScreenGrabber::Result& r) { result = r; });
    if (!QTest::qWaitFor([&] { return result.has_value(); }, 30000))
        return std::nullopt;
    return result;
}

} // namespace

class TestWaylandPlatform : public QObject {
    Q_OBJECT
private slots:
    void grabFailsSayingWhy_data() {
        QTest::addColumn<bool>("chosen");
        QTest::newRow("made directly") << false;
        // Qt is not on a plain X server here, so the run-time choice is Wayland.
        QTest::newRow("chosen at run time") << true;
    }
    void grabFailsSayingWhy() {
        QFETCH(bool, chosen);
        NothingToAsk nothing;
        Platform p = chosen ? CreatePlatform() : CreateWaylandPlatform();
        QVERIFY(p.grabber && p.hotkeys && p.autorun && p.shell);
        // Nothing is known before the desktop was looked at.
        QVERIFY(p.grabber->CanIncludePointer());
        for (int i = 0; i < 2; ++i) {
            const auto result = GrabOnce(*p.grabber);
            QVERIFY(result);
            QVERIFY(!result->image);
            QVERIFY(!result->pointerDrawn);
            // The same words each time, marked as lasting: told once.
            QVERIFY(result->lasting);
            QVERIFY2(result->error.startsWith(
                         QStringLiteral("截取屏幕失败: 此桌面上没有可用的截屏方式")),
                     qPrintable(result->error));
            QVERIFY(result->error.contains(QStringLiteral("xdg-desktop-portal")));
        }
        QVERIFY(!p.grabber->CanIncludePointer());
    }

    void noWayIsLookedForAgain() {
        NothingToAsk nothing;
        WaylandScreenGrabber grabber;
        QSignalSpy looked(&grabber, &WaylandScreenGrabber::Looked);
        QVERIFY(GrabOnce(grabber));
        QCOMPARE(looked.count(), 1);
        QCOMPARE(looked[0][0].value<WaylandScreenGrabber::Way>(), WaylandScreenGrabber::Way::None);
        // Soon after, a grab fails at once without a new look.
        QVERIFY(GrabOnce(grabber));
        QCOMPARE(looked.count(), 1);
    }

    void hotkeysRefusedSayingWhatToDo() {
        NothingToAsk nothing;
        Platform p = CreateWaylandPlatform();
        const quint16 show = p.hotkeys->IdForName(QStringLiteral("HotKeyShow"));
        const quint16 capture = p.hotkeys->IdForName(QStringLiteral("HotKeyCapture"));
        QVERIFY(show != capture);
        QCOMPARE(p.hotkeys->IdForName(QStringLiteral("HotKeyShow")), show);
        // Taken at first; the portal's absence comes as a refusal.
        QSignalSpy refused(p.hotkeys.get(), &HotkeyService::Refused);
        p.hotkeys->Register(show, HotkeyService::ModControl, HotkeyService::VkF1 + 2);
        QVERIFY(refused.wait(30000));
        const QString reason = refused[0][2].toString();
        QVERIFY2(reason.startsWith(QStringLiteral("Ctrl+F3 无法注册: ")), qPrintable(reason));
        QVERIFY(reason.contains(QStringLiteral("snapvane --shot")));
        QVERIFY(reason.contains(QStringLiteral("snapvane --toggle")));
        QVERIFY(p.hotkeys->ReservedNote().contains(QStringLiteral("snapvane --shot")));
        // From then on refused at once.
        try {
            p.hotkeys->Register(capture, HotkeyService::ModControl, HotkeyService::VkF1 + 3);
            QFAIL("registered");
        } catch (const EHotKeyError& e) {
            QCOMPARE(e.message(),
                     QStringLiteral("Ctrl+F4 无法注册: ") + GlobalShortcutsPortal::MissingReason());
        }
    }
};

QTEST_MAIN(TestWaylandPlatform)
#include "tst_wayland_platform.moc"

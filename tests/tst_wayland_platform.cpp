// The platform chosen away from a plain X server, and what the Wayland
// backend does before it has a way to read the screen: it refuses, saying so.
#include "common/AppError.h"
#include "desktop/Platform.h"
#include "desktop/wayland/WaylandPlatform.h"

#include <QGuiApplication>
#include <QTest>

#include <optional>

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
        Platform p = chosen ? CreatePlatform() : CreateWaylandPlatform();
        QVERIFY(p.grabber && p.hotkeys && p.autorun && p.shell);
        QVERIFY(!p.grabber->CanIncludePointer());
        QImage image;
        std::optional<ScreenGrabber::Result> result;
        p.grabber->Grab(image, true, [&](const ScreenGrabber::Result& r) { result = r; });
        QVERIFY(result);
        QVERIFY(!result->image);
        QVERIFY(!result->pointerDrawn);
        QCOMPARE(result->error, QStringLiteral("截取屏幕失败: 此桌面上没有可用的截屏方式"));
    }

    void hotkeysRefusedSayingWhy() {
        Platform p = CreateWaylandPlatform();
        const quint16 show = p.hotkeys->IdForName(QStringLiteral("HotKeyShow"));
        const quint16 capture = p.hotkeys->IdForName(QStringLiteral("HotKeyCapture"));
        QVERIFY(show != capture);
        QCOMPARE(p.hotkeys->IdForName(QStringLiteral("HotKeyShow")), show);
        try {
            p.hotkeys->Register(show, HotkeyService::ModControl, HotkeyService::VkF1 + 3);
            QFAIL("registered");
        } catch (const EHotKeyError& e) {
            QCOMPARE(e.message(), QStringLiteral("Ctrl+F4 无法注册: 此桌面不允许程序设置全局热键"));
        }
    }
};

QTEST_MAIN(TestWaylandPlatform)
#include "tst_wayland_platform.moc"

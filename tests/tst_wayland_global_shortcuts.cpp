// Global hotkeys through the GlobalShortcuts portal inside headless KDE
// (scripts/with-wayland kde): combinations bound when the session is made,
// a press coming back as Pressed, the combinations KDE keeps reported, and
// a changed combination taking effect. Elsewhere (sway, GNOME) the refusal
// and what to do instead.

#include "common/AppError.h"
#include "desktop/wayland/GlobalShortcutsPortal.h"
#include "support/KdeKeys.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QSignalSpy>
#include <QtTest>

namespace {

constexpr int kCtrl = HotkeyService::ModControl;
constexpr int F(int n) {
    return HotkeyService::VkF1 + n - 1;
}

// Fires a bound shortcut as its key would, through KDE's shortcut service.
bool Invoke(int modifiers, int vk) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.kglobalaccel"),
        QStringLiteral("/component/") + KdeShortcutComponent(),
        QStringLiteral("org.kde.kglobalaccel.Component"), QStringLiteral("invokeShortcut"));
    call << GlobalShortcutsPortal::ShortcutId(modifiers, vk);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 10000);
    if (reply.type() == QDBusMessage::ErrorMessage)
        qWarning() << reply.errorMessage();
    return reply.type() != QDBusMessage::ErrorMessage;
}

// The keys KDE has bound to our shortcut, as it lists them.
QString BoundKeys(int modifiers, int vk) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.kglobalaccel"), QStringLiteral("/kglobalaccel"),
        QStringLiteral("org.kde.KGlobalAccel"), QStringLiteral("shortcut"));
    call << QStringList{KdeShortcutComponent(), GlobalShortcutsPortal::ShortcutId(modifiers, vk),
                        QString(), QString()};
    const QDBusReply<QList<int>> reply =
        QDBusConnection::sessionBus().call(call, QDBus::Block, 10000);
    if (!reply.isValid()) {
        qWarning() << reply.error().message();
        return {};
    }
    QStringList keys;
    for (int key : reply.value())
        keys << QKeySequence(key).toString();
    return keys.join(QLatin1Char(','));
}

// The portal answers Bound before KDE's shortcut service may have Ctrl+`vk`
// on our shortcut; a key or a call to the service waits for that.
bool WaitUntilKdeHas(int vk) {
    return WaitForKdeShortcut(KdeShortcutComponent(), GlobalShortcutsPortal::ShortcutId(kCtrl, vk),
                              int(Qt::ControlModifier) | (Qt::Key_F1 + vk - HotkeyService::VkF1));
}

// Linux input codes.
const QString kLeftCtrl = QStringLiteral("29");
const QString kF4 = QStringLiteral("62");
const QString kF6 = QStringLiteral("64");

} // namespace

class TestWaylandGlobalShortcuts : public QObject {
    Q_OBJECT

private slots:
    void bindPressAndChange();
    void refusedWithoutThePortal();
    void keyboardPress();
};

void TestWaylandGlobalShortcuts::bindPressAndChange() {
    if (!OnKde())
        QSKIP("KDE's portal binds shortcuts");
    GlobalShortcutsPortal service;
    QSignalSpy bound(&service, &GlobalShortcutsPortal::Bound);
    QSignalSpy pressed(&service, &HotkeyService::Pressed);
    QSignalSpy refused(&service, &HotkeyService::Refused);
    const quint16 show = service.IdForName(QStringLiteral("HotKeyShow"));
    const quint16 capture = service.IdForName(QStringLiteral("HotKeyCapture"));
    service.Register(show, kCtrl, F(6));
    service.Register(capture, kCtrl, F(4));
    QVERIFY(bound.wait(30000));
    QVERIFY(WaitUntilKdeHas(F(6)));

    QCOMPARE(BoundKeys(kCtrl, F(6)), QStringLiteral("Ctrl+F6"));
    // KWin keeps Ctrl+F4 (desktop 4): refused, and said in the settings' note.
    QCOMPARE(refused.count(), 1);
    QCOMPARE(refused[0][0].toInt(), kCtrl);
    QCOMPARE(refused[0][1].toInt(), F(4));
    QVERIFY(refused[0][2].toString().contains(QStringLiteral("Ctrl+F4")));
    QVERIFY(service.ReservedNote().contains(QStringLiteral("Ctrl+F1~F4")));

    QVERIFY(Invoke(kCtrl, F(6)));
    QVERIFY(pressed.wait(10000));
    QCOMPARE(pressed.count(), 1);
    QCOMPARE(pressed[0][0].toInt(), kCtrl);
    QCOMPARE(pressed[0][1].toInt(), F(6));

    // A changed combination makes a new session: the new key acts, the old
    // one no longer does.
    service.Unregister(show, kCtrl, F(6));
    service.Register(show, kCtrl, F(8));
    QVERIFY(bound.wait(30000));
    QVERIFY(WaitUntilKdeHas(F(8)));
    QCOMPARE(BoundKeys(kCtrl, F(8)), QStringLiteral("Ctrl+F8"));
    // Closing our own old session is no loss: only KWin's key is refused again.
    QCOMPARE(refused.count(), 2);
    QCOMPARE(refused[1][1].toInt(), F(4));
    pressed.clear();
    Invoke(kCtrl, F(6));
    QVERIFY(Invoke(kCtrl, F(8)));
    QVERIFY(pressed.wait(10000));
    QTest::qWait(300);
    QCOMPARE(pressed.count(), 1);
    QCOMPARE(pressed[0][1].toInt(), F(8));
}

void TestWaylandGlobalShortcuts::refusedWithoutThePortal() {
    if (OnKde())
        QSKIP("for desktops without the portal");
    // Taken at once, refused later, naming the combination; nothing kept.
    // GNOME 48 has the portal but binds nothing for a program it does not
    // know (no name given to the portal, as here): refused all the same.
    QDBusMessage version = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"),
        QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    version << QStringLiteral("org.freedesktop.portal.GlobalShortcuts")
            << QStringLiteral("version");
    const bool portal = QDBusConnection::sessionBus().call(version, QDBus::Block, 10000).type() ==
                        QDBusMessage::ReplyMessage;
    GlobalShortcutsPortal service;
    QSignalSpy refused(&service, &HotkeyService::Refused);
    service.Register(service.IdForName(QStringLiteral("HotKeyCapture")), kCtrl, F(4));
    QVERIFY(refused.wait(30000));
    QCOMPARE(refused.count(), 1);
    QCOMPARE(refused[0][1].toInt(), F(4));
    QVERIFY2(refused[0][2].toString().startsWith(QStringLiteral("Ctrl+F4 ")),
             qPrintable(refused[0][2].toString()));
    // What to do instead: bind the program's commands in the desktop.
    QCOMPARE(service.Missing(), !portal);
    QVERIFY(refused[0][2].toString().contains(QStringLiteral("snapvane --shot")));
    QVERIFY(service.ReservedNote().contains(QStringLiteral("snapvane --toggle")));
    // Without a portal the next combination is refused at once.
    if (portal)
        return;
    QVERIFY_THROWS_EXCEPTION(
        EHotKeyError,
        service.Register(service.IdForName(QStringLiteral("HotKeyShow")), kCtrl, F(3)));
}

void TestWaylandGlobalShortcuts::keyboardPress() {
    if (!OnKde())
        QSKIP("KDE's portal binds shortcuts");
#ifndef KDE_FAKE_KEY
    QSKIP("built without the fake input helper (wayland-client, plasma-wayland-protocols)");
#endif
    // The keys themselves, not the shortcut service: Ctrl+F6 arrives,
    // Ctrl+F4 (KWin's desktop 4) never does.
    GlobalShortcutsPortal service;
    QSignalSpy bound(&service, &GlobalShortcutsPortal::Bound);
    QSignalSpy pressed(&service, &HotkeyService::Pressed);
    service.Register(service.IdForName(QStringLiteral("HotKeyShow")), kCtrl, F(6));
    service.Register(service.IdForName(QStringLiteral("HotKeyCapture")), kCtrl, F(4));
    QVERIFY(bound.wait(30000));
    QVERIFY(WaitUntilKdeHas(F(6)));
    QVERIFY(PressKdeKeysUntil({kLeftCtrl, kF6}, [&] { return !pressed.isEmpty(); }));
    QCOMPARE(pressed[0][1].toInt(), F(6));
    pressed.clear();
    QVERIFY(PressKdeKeys({kLeftCtrl, kF4}));
    QVERIFY(PressKdeKeys({kLeftCtrl, kF6}));
    QVERIFY(pressed.wait(10000));
    QTest::qWait(300);
    QCOMPARE(pressed.count(), 1);
    QCOMPARE(pressed[0][1].toInt(), F(6));
}

QTEST_MAIN(TestWaylandGlobalShortcuts)
#include "tst_wayland_global_shortcuts.moc"

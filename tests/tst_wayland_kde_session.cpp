#include "desktop/wayland/KWinFocusedWindow.h"
#include "desktop/wayland/WaylandSessionState.h"
#include "support/FrontWindowScenario.h"
#include "support/KdeKeys.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QtTest>

// The session on a real headless KWin (scripts/with-wayland kde): idle
// through KDE's idle protocol, ended by a key of KWin's fake input; the
// window in front told by the script KWinFocusedWindow loads, as an ordinary
// program of the session with no desktop entry of its own. A bare KWin runs
// no screensaver service, so the lock is checked against fakes over D-Bus
// (tst_session_lock_dbus).
class TestWaylandKdeSession : public QObject {
    Q_OBJECT
private slots:
    void idleEndsAtAKey();
    void focusedWindow();
    void scriptGoesWithTheObject();
};

namespace {

bool ScriptLoaded(const QString& pluginName) {
    const QDBusMessage reply = QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall(QStringLiteral("org.kde.KWin"), QStringLiteral("/Scripting"),
                                       QStringLiteral("org.kde.kwin.Scripting"),
                                       QStringLiteral("isScriptLoaded"))
        << pluginName);
    return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool();
}

} // namespace

void TestWaylandKdeSession::idleEndsAtAKey() {
    WaylandSessionState session;
    const SessionState::Support support = session.IdleSupport();
    QVERIFY2(support.available, qPrintable(support.note));

    QSignalSpy changes(&session, &SessionState::IdleChanged);
    session.WatchIdle(500);
    QTRY_COMPARE_WITH_TIMEOUT(changes.size(), 1, 10000);
    QCOMPARE(changes.at(0).at(0).toBool(), true);
    QVERIFY(session.Idle());

    QVERIFY(PressKdeKeys({QStringLiteral("42")})); // left Shift
    QTRY_COMPARE_WITH_TIMEOUT(changes.size(), 2, 10000);
    QCOMPARE(changes.at(1).at(0).toBool(), false);
    QVERIFY(!session.Idle());
    session.WatchIdle(0);
}

void TestWaylandKdeSession::focusedWindow() {
    QGuiApplication::setDesktopFileName(QStringLiteral("snapvane-focus-test"));
    KWinFocusedWindow focus;
    const SessionState::Support support = focus.Support();
    QVERIFY2(support.available, qPrintable(support.note));
    // KWin names a Wayland client by its app_id, as class and desktop file.
    CheckFrontWindowFollows(focus, QStringLiteral("snapvane-focus-test"));
    if (QTest::currentTestFailed())
        return;
    // Both closed: the desktop itself has the focus.
    QTRY_VERIFY(focus.Current().none);
    QVERIFY(focus.Current().known);
}

void TestWaylandKdeSession::scriptGoesWithTheObject() {
    // Two in one program each keep their own script; each goes with its object.
    KWinFocusedWindow first;
    QVERIFY(first.Current().known);
    QString name;
    {
        KWinFocusedWindow second;
        QVERIFY(second.Current().known);
        name = second.PluginName();
        QVERIFY(name != first.PluginName());
        QVERIFY(ScriptLoaded(name));
    }
    QTRY_VERIFY(!ScriptLoaded(name));
    QVERIFY(ScriptLoaded(first.PluginName()));
    QVERIFY(first.Current().known);
}

QTEST_MAIN(TestWaylandKdeSession)
#include "tst_wayland_kde_session.moc"

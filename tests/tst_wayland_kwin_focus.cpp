#include "desktop/wayland/KWinFocusedWindow.h"
#include "support/FrontWindowScenario.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QtTest>

// The window in front on a real headless KWin (scripts/with-wayland kde),
// told by the script KWinFocusedWindow loads, as an ordinary program of the
// session with no desktop entry of its own.
class TestWaylandKWinFocus : public QObject {
    Q_OBJECT
private slots:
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

void TestWaylandKWinFocus::focusedWindow() {
    QGuiApplication::setDesktopFileName(QStringLiteral("snapvane-focus-test"));
    KWinFocusedWindow focus;
    const SessionState::Support support = focus.Support();
    QVERIFY2(support.available, qPrintable(support.note));
    // KWin names a Wayland client by its app_id, as class and desktop file.
    CheckFrontWindowFollows(focus, QStringLiteral("snapvane-focus-test"));
}

void TestWaylandKWinFocus::scriptGoesWithTheObject() {
    const QString name =
        QStringLiteral("snapvane-front-%1").arg(QCoreApplication::applicationPid());
    {
        KWinFocusedWindow focus;
        QVERIFY(focus.Current().known);
        QVERIFY(ScriptLoaded(name));
    }
    QTRY_VERIFY(!ScriptLoaded(name));
}

QTEST_MAIN(TestWaylandKWinFocus)
#include "tst_wayland_kwin_focus.moc"

#include "desktop/xdg/DBusSessionLock.h"
#include "support/SessionBus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QProcess>
#include <QtTest>

// The lock as logind and GNOME's screensaver service tell it, against fakes of
// both (python3-dbusmock's logind and gnome_screensaver templates) on one
// private bus that stands for the system bus and the session bus alike. Real
// desktops are not locked here: a headless session has no locker.
class TestSessionLockDBus : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void nothingThere();
    void logindAndScreensaver();

private:
    bool StartMock(QProcess& mock, const QStringList& arguments, const QString& name);
    QDBusMessage Call(const QString& service, const QString& path, const QString& interface,
                      const QString& method, const QVariantList& args);

    std::unique_ptr<SessionBus> m_bus;
    QProcess m_logind;
    QProcess m_saver;
};

bool TestSessionLockDBus::StartMock(QProcess& mock, const QStringList& arguments,
                                    const QString& name) {
    mock.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Debian's interpreter: the module is installed for it alone.
    mock.start(QStringLiteral("/usr/bin/python3"),
               QStringList{QStringLiteral("-m"), QStringLiteral("dbusmock")} + arguments);
    if (!mock.waitForStarted(10000))
        return false;
    QDeadlineTimer deadline(20000);
    auto* bus = QDBusConnection::sessionBus().interface();
    while (!deadline.hasExpired()) {
        if (bus->isServiceRegistered(name).value())
            return true;
        if (mock.state() == QProcess::NotRunning)
            return false;
        QTest::qWait(50);
    }
    return false;
}

QDBusMessage TestSessionLockDBus::Call(const QString& service, const QString& path,
                                       const QString& interface, const QString& method,
                                       const QVariantList& args) {
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(args);
    return QDBusConnection::sessionBus().call(message, QDBus::Block, 10000);
}

void TestSessionLockDBus::initTestCase() {
    if (!QFile::exists(QStringLiteral("/usr/lib/python3/dist-packages/dbusmock")))
        QSKIP("python3-dbusmock is not installed");
    m_bus = std::make_unique<SessionBus>(SessionBus::Activation::None);
    QVERIFY2(m_bus->Ok(), m_bus->Error().constData());
    // The same private bus answers as the system bus: logind's fake is there.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", qgetenv("DBUS_SESSION_BUS_ADDRESS"));
    qputenv("XDG_SESSION_ID", "c7");
}

void TestSessionLockDBus::cleanupTestCase() {
    for (QProcess* mock : {&m_logind, &m_saver}) {
        if (mock->state() != QProcess::NotRunning) {
            mock->terminate();
            mock->waitForFinished(5000);
        }
    }
}

void TestSessionLockDBus::nothingThere() {
    DBusSessionLock lock;
    const SessionState::Support support = lock.Sources();
    QVERIFY(!support.available);
    QVERIFY(!support.note.isEmpty());
    QVERIFY(!lock.Locked());
}

void TestSessionLockDBus::logindAndScreensaver() {
    QVERIFY(StartMock(
        m_logind,
        {QStringLiteral("--system"), QStringLiteral("--template"), QStringLiteral("logind")},
        QStringLiteral("org.freedesktop.login1")));
    const QString login1 = QStringLiteral("org.freedesktop.login1");
    QDBusMessage reply =
        Call(login1, QStringLiteral("/org/freedesktop/login1"),
             QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("AddSession"),
             {QStringLiteral("c7"), QStringLiteral("seat0"), quint32(1000), QStringLiteral("user"),
              true});
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    const QString session = QStringLiteral("/org/freedesktop/login1/session/c7");
    auto setLockedHint = [&](bool locked) {
        return Call(login1, session, QStringLiteral("org.freedesktop.login1.Session"),
                    QStringLiteral("SetLockedHint"), {locked})
                   .type() == QDBusMessage::ReplyMessage;
    };

    DBusSessionLock lock;
    SessionState::Support support = lock.Sources();
    QVERIFY2(support.available, qPrintable(support.note));
    QVERIFY(support.note.contains(QStringLiteral("logind")));
    QVERIFY(!lock.Locked());

    // Asked without watching: the state of the moment.
    QVERIFY(setLockedHint(true));
    QVERIFY(lock.Locked());
    QVERIFY(setLockedHint(false));
    QVERIFY(!lock.Locked());

    lock.Start();
    QSignalSpy changes(&lock, &DBusSessionLock::Changed);
    QVERIFY(setLockedHint(true));
    QTRY_COMPARE(changes.size(), 1);
    QCOMPARE(changes.at(0).at(0).toBool(), true);
    QVERIFY(setLockedHint(false));
    QTRY_COMPARE(changes.size(), 2);
    QCOMPARE(changes.at(1).at(0).toBool(), false);

    // GNOME's screensaver service, started after the watch began.
    QVERIFY(StartMock(m_saver,
                      {QStringLiteral("--session"), QStringLiteral("--template"),
                       QStringLiteral("gnome_screensaver")},
                      QStringLiteral("org.gnome.ScreenSaver")));
    QVERIFY(lock.Sources().note.contains(QStringLiteral("org.gnome.ScreenSaver")));
    const QString saver = QStringLiteral("org.gnome.ScreenSaver");
    const QString saverPath = QStringLiteral("/org/gnome/ScreenSaver");
    QCOMPARE(Call(saver, saverPath, saver, QStringLiteral("SetActive"), {true}).type(),
             QDBusMessage::ReplyMessage);
    QTRY_COMPARE(changes.size(), 3);
    QCOMPARE(changes.at(2).at(0).toBool(), true);
    QVERIFY(lock.Locked());
    // Locked while either says so: logind's hint coming and going changes nothing.
    QVERIFY(setLockedHint(true));
    QVERIFY(setLockedHint(false));
    QVERIFY(lock.Locked());
    QCOMPARE(Call(saver, saverPath, saver, QStringLiteral("SetActive"), {false}).type(),
             QDBusMessage::ReplyMessage);
    QTRY_COMPARE(changes.size(), 4);
    QCOMPARE(changes.at(3).at(0).toBool(), false);
    QVERIFY(!lock.Locked());

    // A screensaver that went away while on no longer keeps the session locked.
    QCOMPARE(Call(saver, saverPath, saver, QStringLiteral("SetActive"), {true}).type(),
             QDBusMessage::ReplyMessage);
    QTRY_COMPARE(changes.size(), 5);
    m_saver.terminate();
    QVERIFY(m_saver.waitForFinished(5000));
    QTRY_VERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(saver).value());
    QVERIFY(!lock.Locked());
    QCOMPARE(changes.size(), 6);

    lock.Stop();
    QVERIFY(setLockedHint(true));
    QTest::qWait(300);
    QCOMPARE(changes.size(), 6);
    QVERIFY(lock.Locked());
}

QTEST_GUILESS_MAIN(TestSessionLockDBus)
#include "tst_session_lock_dbus.moc"

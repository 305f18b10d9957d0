// The GlobalShortcuts portal client against a portal played by the test on
// a private session bus (run under dbus-run-session): a session the desktop
// closes, or that goes with the portal, and binding again afterwards.

#include "desktop/wayland/GlobalShortcutsPortal.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {

// One entry of the portal's a(sa{sv}) shortcut lists.
struct Shortcut {
    QString id;
    QVariantMap properties;
};

QDBusArgument& operator<<(QDBusArgument& arg, const Shortcut& s) {
    arg.beginStructure();
    arg << s.id << s.properties;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, Shortcut& s) {
    arg.beginStructure();
    arg >> s.id >> s.properties;
    arg.endStructure();
    return arg;
}

} // namespace

Q_DECLARE_METATYPE(Shortcut)

namespace {

const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
constexpr int kCtrl = HotkeyService::ModControl;
constexpr int F(int n) {
    return HotkeyService::VkF1 + n - 1;
}

// The caller's unique name as the portal puts it into object paths.
QString PathPart(const QString& sender) {
    QString part = sender.mid(1);
    part.replace(QLatin1Char('.'), QLatin1Char('_'));
    return part;
}

// The shortcut ids of an a(sa{sv}) list.
QStringList Ids(const QVariant& value) {
    QList<Shortcut> list;
    qvariant_cast<QDBusArgument>(value) >> list;
    QStringList ids;
    for (const Shortcut& s : list)
        ids << s.id;
    return ids;
}

// org.freedesktop.portal.GlobalShortcuts as a desktop that binds whatever
// a session lists when it is created, answering every request at once. It
// notes each session made.
class FakeShortcutsPortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.GlobalShortcuts")
public:
    explicit FakeShortcutsPortal(QDBusConnection bus) : m_bus(std::move(bus)) {
        qDBusRegisterMetaType<Shortcut>();
        qDBusRegisterMetaType<QList<Shortcut>>();
    }

    struct Session {
        QString path;
        QStringList ids;
    };
    std::vector<Session> sessions;

    // The desktop ends the newest session, as a user revoking it would.
    void CloseNewest() {
        m_bus.send(QDBusMessage::createSignal(sessions.back().path,
                                              QStringLiteral("org.freedesktop.portal.Session"),
                                              QStringLiteral("Closed"))
                   << QVariantMap());
    }
    // A press of `id` in the newest session.
    void Activate(const QString& id) {
        m_bus.send(QDBusMessage::createSignal(
                       kPath, QStringLiteral("org.freedesktop.portal.GlobalShortcuts"),
                       QStringLiteral("Activated"))
                   << QVariant::fromValue(QDBusObjectPath(sessions.back().path)) << id
                   << qulonglong(0) << QVariantMap());
    }

public slots:
    QDBusObjectPath CreateSession(const QVariantMap& options) {
        const QString sender = message().service();
        const QString path = kPath + QStringLiteral("/session/") + PathPart(sender) +
                             QLatin1Char('/') +
                             options.value(QStringLiteral("session_handle_token")).toString();
        sessions.push_back({path, Ids(options.value(QStringLiteral("shortcuts")))});
        return Answer(options, {{QStringLiteral("session_handle"), path}});
    }
    QDBusObjectPath ListShortcuts(const QDBusObjectPath& /*session*/, const QVariantMap& options) {
        // Everything CreateSession listed is bound, as on Plasma.
        QList<Shortcut> bound;
        for (const QString& id : sessions.back().ids)
            bound.append({id, {}});
        return Answer(options, {{QStringLiteral("shortcuts"), QVariant::fromValue(bound)}});
    }

private:
    // Replies with the request's handle and answers on it right after.
    QDBusObjectPath Answer(const QVariantMap& options, const QVariantMap& results) {
        const QString request = kPath + QStringLiteral("/request/") +
                                PathPart(message().service()) + QLatin1Char('/') +
                                options.value(QStringLiteral("handle_token")).toString();
        QTimer::singleShot(0, this, [this, request, results] {
            m_bus.send(QDBusMessage::createSignal(request,
                                                  QStringLiteral("org.freedesktop.portal.Request"),
                                                  QStringLiteral("Response"))
                       << 0u << results);
        });
        return QDBusObjectPath(request);
    }

    QDBusConnection m_bus;
};

} // namespace

class TestGlobalShortcutsFake : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run under dbus-run-session");
    }
    void init() { QVERIFY(StartPortal()); }
    void cleanup() { StopPortal(); }

    void lostSessionReportedAndBoundAgain_data() {
        QTest::addColumn<bool>("portalEnds");
        QTest::newRow("closed by the desktop") << false;
        QTest::newRow("the portal ends") << true;
    }
    void lostSessionReportedAndBoundAgain() {
        QFETCH(bool, portalEnds);
        GlobalShortcutsPortal service;
        QSignalSpy bound(&service, &GlobalShortcutsPortal::Bound);
        QSignalSpy pressed(&service, &HotkeyService::Pressed);
        QSignalSpy refused(&service, &HotkeyService::Refused);
        const quint16 show = service.IdForName(QStringLiteral("HotKeyShow"));
        const quint16 capture = service.IdForName(QStringLiteral("HotKeyCapture"));
        service.Register(show, kCtrl, F(6));
        service.Register(capture, kCtrl, F(8));
        QVERIFY(bound.wait(10000));
        QCOMPARE(m_portal->sessions.size(), std::size_t(1));
        const QString f6 = GlobalShortcutsPortal::ShortcutId(kCtrl, F(6));
        const QString f8 = GlobalShortcutsPortal::ShortcutId(kCtrl, F(8));
        m_portal->Activate(f6);
        QVERIFY(pressed.wait(10000));

        // Both combinations are told as no longer held, naming them.
        if (portalEnds)
            StopPortal();
        else
            m_portal->CloseNewest();
        QTRY_COMPARE_WITH_TIMEOUT(refused.count(), 2, 10000);
        QStringList told;
        for (const QList<QVariant>& r : refused)
            told << r[2].toString();
        told.sort();
        QVERIFY2(told[0].startsWith(QStringLiteral("Ctrl+F6 ")), qPrintable(told[0]));
        QVERIFY2(told[1].startsWith(QStringLiteral("Ctrl+F8 ")), qPrintable(told[1]));
        QVERIFY(!service.Missing());
        if (portalEnds) {
            QVERIFY(StartPortal());
        } else {
            // A press in the closed session is not ours any more.
            pressed.clear();
            m_portal->Activate(f6);
            QTest::qWait(300);
            QCOMPARE(pressed.count(), 0);
        }

        // The window takes a refused key again when its setting is applied:
        // a new session holds both combinations once more.
        refused.clear();
        service.Register(show, kCtrl, F(6));
        QVERIFY(bound.wait(10000));
        QCOMPARE(m_portal->sessions.back().ids, (QStringList{f6, f8}));
        pressed.clear();
        m_portal->Activate(f8);
        QVERIFY(pressed.wait(10000));
        QCOMPARE(pressed[0][1].toInt(), F(8));

        // Taken twice, given up once: the old key is gone from the next session.
        service.Register(show, kCtrl, F(9));
        service.Unregister(show, kCtrl, F(6));
        QVERIFY(bound.wait(10000));
        QCOMPARE(m_portal->sessions.back().ids,
                 (QStringList{f8, GlobalShortcutsPortal::ShortcutId(kCtrl, F(9))}));
        QCOMPARE(refused.count(), 0);
    }

    void closedSaidByAnotherProgramIgnored() {
        GlobalShortcutsPortal service;
        QSignalSpy bound(&service, &GlobalShortcutsPortal::Bound);
        QSignalSpy pressed(&service, &HotkeyService::Pressed);
        QSignalSpy refused(&service, &HotkeyService::Refused);
        service.Register(service.IdForName(QStringLiteral("HotKeyShow")), kCtrl, F(6));
        QVERIFY(bound.wait(10000));
        // The session's Closed signal from a peer that is not the portal;
        // the call after it makes sure the bus has it before the press.
        const QString connection = QStringLiteral("other");
        QDBusConnection other =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, connection);
        const auto disconnect =
            qScopeGuard([&] { QDBusConnection::disconnectFromBus(connection); });
        QVERIFY(
            other.send(QDBusMessage::createSignal(m_portal->sessions.back().path,
                                                  QStringLiteral("org.freedesktop.portal.Session"),
                                                  QStringLiteral("Closed"))
                       << QVariantMap()));
        QVERIFY(other.interface()->isServiceRegistered(kPortal).value());
        // The session still stands: a press in it arrives.
        m_portal->Activate(GlobalShortcutsPortal::ShortcutId(kCtrl, F(6)));
        QVERIFY(pressed.wait(10000));
        QCOMPARE(refused.count(), 0);
    }

private:
    bool StartPortal() {
        m_portalBus =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("portal"));
        m_portal = std::make_unique<FakeShortcutsPortal>(m_portalBus);
        return m_portalBus.isConnected() &&
               m_portalBus.registerObject(kPath, m_portal.get(), QDBusConnection::ExportAllSlots) &&
               m_portalBus.registerService(kPortal);
    }
    void StopPortal() {
        if (!m_portal)
            return;
        m_portalBus.unregisterService(kPortal);
        m_portalBus.unregisterObject(kPath);
        m_portal.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
    }

    QDBusConnection m_portalBus{QString()};
    std::unique_ptr<FakeShortcutsPortal> m_portal;
};

QTEST_GUILESS_MAIN(TestGlobalShortcutsFake)
#include "tst_global_shortcuts_fake.moc"

// The GlobalShortcuts portal client against a portal played by the test on
// a private session bus (run under dbus-run-session): a session the desktop
// closes, or that goes with the portal, and binding again afterwards; a
// desktop that binds only on BindShortcuts, after asking the user (GNOME
// 48), told the program's name first.

#include "desktop/wayland/GlobalShortcutsPortal.h"

#include <QDBusAbstractAdaptor>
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

#include <functional>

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

// org.freedesktop.host.portal.Registry beside the portal, which answers
// for it (the call's context is the portal object's).
class FakeRegistry : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.host.portal.Registry")
public:
    FakeRegistry(QObject* parent, std::function<void(const QString&)> onRegister)
        : QDBusAbstractAdaptor(parent), m_onRegister(std::move(onRegister)) {}

public slots:
    void Register(const QString& appId, const QVariantMap& /*options*/) { m_onRegister(appId); }

private:
    std::function<void(const QString&)> m_onRegister;
};

// org.freedesktop.portal.GlobalShortcuts as a desktop that binds whatever
// a session lists when it is created (Plasma 5.27), answering every request
// at once; or, with `onBind` set, one that binds only on BindShortcuts and
// answers it after `bindDelayMs` with `bindResponse` (GNOME 48, whose
// answer waits for the user's). It notes each session made and the calls
// in their order.
class FakeShortcutsPortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.GlobalShortcuts")
public:
    explicit FakeShortcutsPortal(QDBusConnection bus) : m_bus(std::move(bus)) {
        qDBusRegisterMetaType<Shortcut>();
        qDBusRegisterMetaType<QList<Shortcut>>();
        // Named, so that the slots taking a list are found by their type.
        qRegisterMetaType<QList<Shortcut>>("QList<Shortcut>");
        new FakeRegistry(this, [this](const QString& appId) {
            // Notes the name it is told, or refuses it.
            calls.append(QStringLiteral("Register ") + appId);
            if (!registryRefusal.isEmpty())
                sendErrorReply(QDBusError::InvalidArgs, registryRefusal);
        });
    }

    QString registryRefusal;
    QStringList calls;
    bool onBind = false;
    uint bindResponse = 0;
    int bindDelayMs = 0;

    struct Session {
        QString path;
        QStringList ids;
        // The caller, whom the portal addresses its presses to.
        QString sender;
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
        m_bus.send(QDBusMessage::createTargetedSignal(
                       sessions.back().sender, kPath,
                       QStringLiteral("org.freedesktop.portal.GlobalShortcuts"),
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
        calls.append(QStringLiteral("CreateSession"));
        sessions.push_back(
            {path, onBind ? QStringList() : Ids(options.value(QStringLiteral("shortcuts"))),
             sender});
        return Answer(options, {{QStringLiteral("session_handle"), path}});
    }
    QDBusObjectPath ListShortcuts(const QDBusObjectPath& /*session*/, const QVariantMap& options) {
        calls.append(QStringLiteral("ListShortcuts"));
        // Everything CreateSession listed is bound, as on Plasma.
        QList<Shortcut> bound;
        for (const QString& id : sessions.back().ids)
            bound.append({id, {}});
        return Answer(options, {{QStringLiteral("shortcuts"), QVariant::fromValue(bound)}});
    }
    QDBusObjectPath BindShortcuts(const QDBusObjectPath& /*session*/, const QList<Shortcut>& asked,
                                  const QString& /*parent*/, const QVariantMap& options) {
        calls.append(QStringLiteral("BindShortcuts"));
        QVariantMap results;
        if (bindResponse == 0) {
            for (const Shortcut& s : asked)
                sessions.back().ids << s.id;
            results.insert(QStringLiteral("shortcuts"), QVariant::fromValue(asked));
        }
        return Answer(options, results, bindResponse, bindDelayMs);
    }

private:
    // Replies with the request's handle and answers on it right after.
    QDBusObjectPath Answer(const QVariantMap& options, const QVariantMap& results,
                           uint response = 0, int delayMs = 0) {
        const QString request = kPath + QStringLiteral("/request/") +
                                PathPart(message().service()) + QLatin1Char('/') +
                                options.value(QStringLiteral("handle_token")).toString();
        QTimer::singleShot(delayMs, this, [this, request, results, response] {
            m_bus.send(QDBusMessage::createSignal(request,
                                                  QStringLiteral("org.freedesktop.portal.Request"),
                                                  QStringLiteral("Response"))
                       << response << results);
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

    // A desktop that binds on BindShortcuts only, after asking the user:
    // told our name before anything else, it says while it asks what to
    // answer; refused, the note says what to bind instead.
    void boundAfterTheUsersAnswer_data() {
        QTest::addColumn<uint>("response");
        QTest::addColumn<QString>("registryRefusal");
        QTest::addColumn<QString>("told");
        QTest::newRow("added") << 0u << QString() << QString();
        QTest::newRow("declined") << 1u << QString() << QStringLiteral("用户没有同意");
        QTest::newRow("refused, nameless")
            << 2u << QStringLiteral("no desktop entry") << QStringLiteral("no desktop entry");
    }
    void boundAfterTheUsersAnswer() {
        QFETCH(uint, response);
        QFETCH(QString, registryRefusal);
        QFETCH(QString, told);
        m_portal->onBind = true;
        m_portal->bindResponse = response;
        m_portal->bindDelayMs = 2500;
        m_portal->registryRefusal = registryRefusal;
        // A connection of its own, as the program gives it: the portal takes
        // a name only as a connection's first question.
        const QString connection = QStringLiteral("keys-%1").arg(QTest::currentDataTag());
        const auto disconnect =
            qScopeGuard([&] { QDBusConnection::disconnectFromBus(connection); });
        GlobalShortcutsPortal service(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, connection));
        QSignalSpy bound(&service, &GlobalShortcutsPortal::Bound);
        QSignalSpy asking(&service, &HotkeyService::Asking);
        QSignalSpy refused(&service, &HotkeyService::Refused);
        service.Identify(QStringLiteral("io.github.snapvane.Snapvane"));
        service.Register(service.IdForName(QStringLiteral("HotKeyCapture")), kCtrl, F(4));
        QTRY_VERIFY2_WITH_TIMEOUT(asking.count() == 1, qPrintable(m_portal->calls.join(", ")),
                                  10000);
        QVERIFY(asking[0][0].toString().contains(QStringLiteral("回答之前热键不起作用")));
        QCOMPARE(m_portal->calls,
                 (QStringList{QStringLiteral("Register io.github.snapvane.Snapvane"),
                              QStringLiteral("CreateSession"), QStringLiteral("ListShortcuts"),
                              QStringLiteral("BindShortcuts")}));
        if (response == 0) {
            QVERIFY(bound.wait(10000));
            QCOMPARE(refused.count(), 0);
            QCOMPARE(service.ReservedNote(), QString());
            QSignalSpy pressed(&service, &HotkeyService::Pressed);
            m_portal->Activate(GlobalShortcutsPortal::ShortcutId(kCtrl, F(4)));
            QVERIFY(pressed.wait(10000));
            return;
        }
        QVERIFY(refused.wait(10000));
        QCOMPARE(bound.count(), 0);
        const QString reason = refused[0][2].toString();
        QVERIFY2(reason.startsWith(QStringLiteral("Ctrl+F4 ")), qPrintable(reason));
        QVERIFY2(reason.contains(told), qPrintable(reason));
        QVERIFY2(reason.contains(QStringLiteral("snapvane --shot")), qPrintable(reason));
        QVERIFY(service.ReservedNote().contains(QStringLiteral("snapvane --toggle")));
        QVERIFY(!service.Missing());
    }

private:
    bool StartPortal() {
        m_portalBus =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("portal"));
        m_portal = std::make_unique<FakeShortcutsPortal>(m_portalBus);
        return m_portalBus.isConnected() &&
               m_portalBus.registerObject(kPath, m_portal.get(),
                                          QDBusConnection::ExportAllSlots |
                                              QDBusConnection::ExportAdaptors) &&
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

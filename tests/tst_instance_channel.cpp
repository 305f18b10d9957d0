// One instance per settings file: the lock beside the file, the name on a
// private session bus, and the commands sent to the instance that holds it.
#include "desktop/InstanceChannel.h"
#include "desktop/xdg/DBusInstanceChannel.h"
#include "support/EnvVar.h"
#include "support/SessionBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

using Command = InstanceChannel::Command;
Q_DECLARE_METATYPE(InstanceChannel::Command)

class TestInstanceChannel : public QObject {
    Q_OBJECT

    std::unique_ptr<SessionBus> m_bus;
    QTemporaryDir m_runtime;
    // Set while a test runs without a bus.
    std::optional<EnvVar> m_noAddress;
    std::optional<EnvVar> m_noRuntimeBus;

    QTemporaryDir m_dir;
    QString Settings(const QString& folder) const {
        QDir(m_dir.path()).mkpath(folder);
        return m_dir.filePath(folder + QStringLiteral("/Config.ini"));
    }

private slots:
    void initTestCase() {
        qRegisterMetaType<InstanceChannel::Command>();
        m_bus = std::make_unique<SessionBus>();
        QVERIFY2(m_bus->Ok(), m_bus->Error().constData());
    }

    void init() {
        QVERIFY(m_dir.isValid());
        QFETCH_GLOBAL(bool, bus);
        if (!bus) {
            // A runtime folder without a "bus" socket: no session bus at all.
            m_noAddress.emplace("DBUS_SESSION_BUS_ADDRESS", false, QByteArray());
            m_noRuntimeBus.emplace("XDG_RUNTIME_DIR", true, m_runtime.path().toUtf8());
        }
    }

    void cleanup() {
        m_noRuntimeBus.reset();
        m_noAddress.reset();
    }

    void initTestCase_data() {
        QTest::addColumn<bool>("bus");
        QTest::newRow("session bus") << true;
        QTest::newRow("no bus") << false;
    }

    void oneInstancePerSettingsFile() {
        const QString a = Settings(QStringLiteral("a"));
        auto first = CreateInstanceChannel(a);
        QVERIFY(first->Claim());
        // The same file by another path is the same file.
        QVERIFY(QFile::link(m_dir.filePath(QStringLiteral("a")),
                            m_dir.filePath(QStringLiteral("a-link"))));
        QVERIFY(!CreateInstanceChannel(a)->Claim());
        QVERIFY(
            !CreateInstanceChannel(m_dir.filePath(QStringLiteral("a-link/Config.ini")))->Claim());
        // Another file is another instance.
        auto other = CreateInstanceChannel(Settings(QStringLiteral("b")));
        QVERIFY(other->Claim());
        // The claim ends with its holder.
        first.reset();
        QVERIFY(CreateInstanceChannel(a)->Claim());
        QFile::remove(m_dir.filePath(QStringLiteral("a-link")));
    }

    void busNameAloneWhereNoLockCanBeMade() {
        QFETCH_GLOBAL(bool, bus);
        if (!bus)
            QSKIP("without bus or lock nothing can keep a second instance out");
        // A folder stands where the lock file goes.
        const QString settings = Settings(QStringLiteral("nolock"));
        QVERIFY(QDir().mkpath(settings + QStringLiteral(".lock")));
        auto first = CreateInstanceChannel(settings);
        QVERIFY(first->Claim());
        QVERIFY(!CreateInstanceChannel(settings)->Claim());
        first.reset();
        QVERIFY(CreateInstanceChannel(settings)->Claim());
    }

    void noInstanceToSendTo() {
        // A settings folder that does not exist yet stays so.
        const QString settings = m_dir.filePath(QStringLiteral("none/Config.ini"));
        const QString error = CreateInstanceChannel(settings)->Send(Command::Shot);
        QVERIFY2(error.contains(QStringLiteral("没有使用设置文件")), qPrintable(error));
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("none"))));

        // A folder where an instance ran and ended.
        const QString ended = Settings(QStringLiteral("ended"));
        CreateInstanceChannel(ended)->Claim();
        QVERIFY(!CreateInstanceChannel(ended)->Send(Command::Toggle).isEmpty());
    }

    void commandsReachTheHolder() {
        QFETCH_GLOBAL(bool, bus);
        const QString settings = Settings(QStringLiteral("c"));
        auto holder = CreateInstanceChannel(settings);
        QVERIFY(holder->Claim());
        QSignalSpy received(holder.get(), &InstanceChannel::Received);
        auto sender = CreateInstanceChannel(settings);
        if (!bus) {
            // Kept out by the lock, and unable to reach the holder.
            const QString error = sender->Send(Command::Activate);
            QVERIFY2(error.contains(QStringLiteral("没有会话总线")), qPrintable(error));
            QVERIFY(received.isEmpty());
            return;
        }
        // What comes before the holder listens waits for it.
        QCOMPARE(sender->Send(Command::Activate), QString());
        QCOMPARE(received.size(), 0);
        holder->Listen();
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.at(0).at(0).value<Command>(), Command::Activate);

        for (const Command c : {Command::Shot, Command::Toggle}) {
            received.clear();
            QCOMPARE(sender->Send(c), QString());
            // Delivered after the reply, once the holder's events run.
            QTRY_COMPARE(received.size(), 1);
            QCOMPARE(received.at(0).at(0).value<Command>(), c);
        }
    }

    void busOffersOnlyTheThreeCommands() {
        QFETCH_GLOBAL(bool, bus);
        if (!bus)
            QSKIP("the methods are on the bus");
        const QString settings = Settings(QStringLiteral("d"));
        auto holder = CreateInstanceChannel(settings);
        QVERIFY(holder->Claim());
        QDBusConnection peer =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("peer"));
        QVERIFY(peer.isConnected());
        const QDBusMessage reply = peer.call(
            QDBusMessage::createMethodCall(DBusInstanceChannel::ServiceName(settings),
                                           QStringLiteral("/io/github/snapvane/Snapvane/Instance"),
                                           QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                           QStringLiteral("Introspect")),
            QDBus::BlockWithGui);
        QDBusConnection::disconnectFromBus(QStringLiteral("peer"));
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        const QString xml = reply.arguments().value(0).toString();
        const qsizetype start = xml.indexOf(
            QStringLiteral("<interface name=\"io.github.snapvane.Snapvane.Instance\">"));
        QVERIFY2(start >= 0, qPrintable(xml));
        const QString ours =
            xml.mid(start, xml.indexOf(QStringLiteral("</interface>"), start) - start);
        QStringList methods;
        for (const auto& m :
             QRegularExpression(QStringLiteral("<method name=\"(\\w+)\"")).globalMatch(ours))
            methods << m.captured(1);
        QCOMPARE(methods, (QStringList{QStringLiteral("Activate"), QStringLiteral("Shot"),
                                       QStringLiteral("Toggle")}));
        // None takes an argument.
        QVERIFY2(!ours.contains(QStringLiteral("<arg")), qPrintable(ours));
    }
};

QTEST_GUILESS_MAIN(TestInstanceChannel)
#include "tst_instance_channel.moc"

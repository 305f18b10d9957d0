// The Screenshot portal grabber against a portal played by the test on a
// private session bus (run under dbus-run-session): what the grabber makes
// of answers a real desktop gives rarely or late.

#include "desktop/wayland/PortalScreenshotGrabber.h"
#include "support/GrabWait.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");

// The Request object of one call: notes when the caller closes it.
class FakeRequest : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Request")
public:
    explicit FakeRequest(int& closed) : m_closed(closed) {}
public slots:
    void Close() { ++m_closed; }

private:
    int& m_closed;
};

// org.freedesktop.portal.Screenshot as a test wants it: it notes each call
// and answers only when told to.
class FakePortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Screenshot")
public:
    explicit FakePortal(QDBusConnection bus) : m_bus(std::move(bus)) {}

    struct Call {
        QString sender;
        QString token;
        QVariantMap options;
    };
    std::vector<Call> calls;
    int closed = 0; // requests the caller closed

    // Emits Response on the request object of call `index`.
    void Respond(std::size_t index, uint response, const QVariantMap& results) {
        const Call& c = calls.at(index);
        QString sender = c.sender.mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        QDBusMessage signal = QDBusMessage::createSignal(
            kPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + c.token,
            QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        signal << response << results;
        m_bus.send(signal);
    }

public slots:
    QDBusObjectPath Screenshot(const QString& /*parent*/, const QVariantMap& options) {
        const QString token = options.value(QStringLiteral("handle_token")).toString();
        calls.push_back({message().service(), token, options});
        QString sender = message().service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString path =
            kPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
        m_requests.push_back(std::make_unique<FakeRequest>(closed));
        m_bus.registerObject(path, m_requests.back().get(), QDBusConnection::ExportAllSlots);
        return QDBusObjectPath(path);
    }

private:
    QDBusConnection m_bus;
    std::vector<std::unique_ptr<FakeRequest>> m_requests;
};

QVariantMap Uri(const QString& path) {
    return {{QStringLiteral("uri"), QUrl::fromLocalFile(path).toString()}};
}

} // namespace

class TestPortalGrabFake : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void readsAndRemovesThePicture();
    void keepsFilesOutsideThePortalsFolders();
    void failuresAreSaid_data();
    void failuresAreSaid();
    void lateAnswerAfterTimeoutOnlyCleansUp();
    void askedOnceWhileUnanswered();
    void openRequestClosedWhenGrabberGoes();
    void questionPastThePortalsPatience_data();
    void questionPastThePortalsPatience();

private:
    QString Picture(const QString& path, QColor colour);
    bool WaitForCalls(std::size_t n) {
        return QTest::qWaitFor([&] { return m_portal->calls.size() >= n; }, 10000);
    }

    QTemporaryDir m_home;
    QDBusConnection m_portalBus{QString()};
    std::unique_ptr<FakePortal> m_portal;
};

void TestPortalGrabFake::initTestCase() {
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run under dbus-run-session");
    // Home is the folder the portal writes into here.
    qputenv("HOME", QFile::encodeName(m_home.path()));
    QCOMPARE(QDir::homePath(), m_home.path());
}

void TestPortalGrabFake::init() {
    m_portalBus =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("portal"));
    QVERIFY(m_portalBus.isConnected());
    m_portal = std::make_unique<FakePortal>(m_portalBus);
    QVERIFY(m_portalBus.registerObject(kPath, m_portal.get(), QDBusConnection::ExportAllSlots));
    QVERIFY(m_portalBus.registerService(kPortal));
}

void TestPortalGrabFake::cleanup() {
    m_portalBus.unregisterService(kPortal);
    m_portalBus.unregisterObject(kPath);
    m_portal.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
}

QString TestPortalGrabFake::Picture(const QString& path, QColor colour) {
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(colour);
    if (!image.save(path, "PNG"))
        return {};
    return path;
}

void TestPortalGrabFake::readsAndRemovesThePicture() {
    PortalScreenshotGrabber grabber;
    QImage picture;
    GrabWait wait;
    grabber.Grab(picture, true, wait.Recorder());
    QVERIFY(WaitForCalls(1));
    // Non-interactive, with a token of our own.
    QCOMPARE(m_portal->calls[0].options.value(QStringLiteral("interactive")).toBool(), false);
    QVERIFY(!m_portal->calls[0].token.isEmpty());
    const QString file = Picture(m_home.filePath(QStringLiteral("Screenshot.png")), Qt::magenta);
    m_portal->Respond(0, 0, Uri(file));
    QVERIFY(wait.WaitFor(1));
    QVERIFY2(wait.results[0].error.isEmpty(), qPrintable(wait.results[0].error));
    QCOMPARE(picture.size(), QSize(64, 48));
    QCOMPARE(picture.format(), QImage::Format_RGB32);
    QCOMPARE(picture.pixelColor(10, 10), QColor(Qt::magenta));
    QVERIFY(!QFile::exists(file));
}

void TestPortalGrabFake::keepsFilesOutsideThePortalsFolders() {
    // An answer naming any other file is read, never removed.
    QTemporaryDir elsewhere;
    const QString file = Picture(elsewhere.filePath(QStringLiteral("precious.png")), Qt::cyan);
    PortalScreenshotGrabber grabber;
    QImage picture;
    GrabWait wait;
    grabber.Grab(picture, false, wait.Recorder());
    QVERIFY(WaitForCalls(1));
    m_portal->Respond(0, 0, Uri(file));
    QVERIFY(wait.WaitFor(1));
    QVERIFY(wait.results[0].error.isEmpty());
    QCOMPARE(picture.pixelColor(1, 1), QColor(Qt::cyan));
    QVERIFY(QFile::exists(file));
}

void TestPortalGrabFake::failuresAreSaid_data() {
    QTest::addColumn<uint>("response");
    QTest::addColumn<QString>("file");
    QTest::newRow("cancelled") << 1u << QString();
    QTest::newRow("failed") << 2u << QString();
    QTest::newRow("no file") << 0u << QStringLiteral("missing.png");
    QTest::newRow("not a picture") << 0u << QStringLiteral("notes.png");
}

void TestPortalGrabFake::failuresAreSaid() {
    QFETCH(uint, response);
    QFETCH(QString, file);
    QString path;
    if (!file.isEmpty()) {
        path = m_home.filePath(file);
        if (file == QStringLiteral("notes.png")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a picture");
        }
    }
    PortalScreenshotGrabber grabber;
    QImage picture;
    GrabWait wait;
    grabber.Grab(picture, false, wait.Recorder(1));
    grabber.Grab(picture, false, wait.Recorder(2));
    QVERIFY(WaitForCalls(1));
    m_portal->Respond(0, response, path.isEmpty() ? QVariantMap() : Uri(path));
    QVERIFY(wait.WaitFor(1));
    QVERIFY(!wait.results[0].image);
    QVERIFY(!wait.results[0].error.isEmpty());
    // A file that is no picture is left alone.
    if (file == QStringLiteral("notes.png"))
        QVERIFY(QFile::exists(path));
    // The next shot goes out once the first has failed, not before.
    QVERIFY(WaitForCalls(2));
    QCOMPARE(m_portal->calls.size(), std::size_t(2));
    m_portal->Respond(1, 0, Uri(Picture(m_home.filePath(QStringLiteral("s.png")), Qt::red)));
    QVERIFY(wait.WaitFor(2));
    QVERIFY(wait.results[1].error.isEmpty());
    QCOMPARE(wait.order, (std::vector<int>{1, 2}));
}

void TestPortalGrabFake::lateAnswerAfterTimeoutOnlyCleansUp() {
    PortalScreenshotGrabber grabber(QDBusConnection::sessionBus(), std::chrono::milliseconds(300));
    QImage picture;
    GrabWait wait;
    grabber.Grab(picture, false, wait.Recorder(1));
    QVERIFY(wait.WaitFor(1));
    QVERIFY(!wait.results[0].image);
    QVERIFY(wait.results[0].error.contains(QStringLiteral("Allow")));
    // The user answers the question at last: the picture then written is
    // removed, and delivered to no one.
    const QString file = Picture(m_home.filePath(QStringLiteral("Screenshot.png")), Qt::blue);
    m_portal->Respond(0, 0, Uri(file));
    QVERIFY(QTest::qWaitFor([&] { return !QFile::exists(file); }, 10000));
    QCOMPARE(wait.results.size(), std::size_t(1));
    QVERIFY(picture.isNull());
    // A second time out does not repeat what to answer: the user did.
    grabber.Grab(picture, false, wait.Recorder(2));
    QVERIFY(wait.WaitFor(2));
    QVERIFY(!wait.results[1].error.isEmpty());
    QVERIFY(!wait.results[1].error.contains(QStringLiteral("Allow")));
    QVERIFY(!wait.results[1].lasting);
}

void TestPortalGrabFake::askedOnceWhileUnanswered() {
    // Longer than an answer normally takes, so that the request counts as
    // waiting for the user by the time the first grab gives up.
    const std::chrono::milliseconds timeout(ScreenGrabber::kDefaultAccuracyMs + 500);
    PortalScreenshotGrabber grabber(QDBusConnection::sessionBus(), timeout);
    QImage first;
    QImage second;
    QImage third;
    GrabWait wait;
    grabber.Grab(first, false, wait.Recorder(1));
    QVERIFY(WaitForCalls(1));
    // No answer: the desktop is asking the user. The grab gives up and says
    // what to answer.
    QVERIFY(wait.WaitFor(1));
    QVERIFY(wait.results[0].error.contains(QStringLiteral("Allow")));
    // Later shots wait for the answer to that same question, each for its
    // own time, and are told the same words, quietly: no second question.
    grabber.Grab(second, false, wait.Recorder(2));
    QVERIFY(wait.WaitFor(2));
    QVERIFY(wait.results[1].error.contains(QStringLiteral("Allow")));
    QVERIFY(wait.results[1].lasting);
    grabber.Grab(third, false, wait.Recorder(3));
    QTest::qWait(100);
    QCOMPARE(m_portal->calls.size(), std::size_t(1));
    QCOMPARE(wait.results.size(), std::size_t(2));

    // The user allows: the picture goes to the shot that waits now.
    const QString file = Picture(m_home.filePath(QStringLiteral("Screenshot.png")), Qt::magenta);
    m_portal->Respond(0, 0, Uri(file));
    QVERIFY(wait.WaitFor(3));
    QVERIFY2(wait.results[2].error.isEmpty(), qPrintable(wait.results[2].error));
    QCOMPARE(third.pixelColor(5, 5), QColor(Qt::magenta));
    QVERIFY(first.isNull() && second.isNull());
    QVERIFY(!QFile::exists(file));
    QCOMPARE(m_portal->calls.size(), std::size_t(1));
    QCOMPARE(wait.order, (std::vector<int>{1, 2, 3}));
    QCOMPARE(m_portal->closed, 0);
}

void TestPortalGrabFake::openRequestClosedWhenGrabberGoes() {
    {
        PortalScreenshotGrabber grabber;
        QImage picture;
        GrabWait wait;
        grabber.Grab(picture, false, wait.Recorder());
        QVERIFY(WaitForCalls(1));
    }
    // The question it may have raised goes with it. (The portal answers on
    // this very thread, so it hears the close once the test waits.)
    QTRY_COMPARE(m_portal->closed, 1);
}

void TestPortalGrabFake::questionPastThePortalsPatience_data() {
    // What the portal does with a request once it stops waiting for its
    // question: GNOME 43's never answers it, GNOME 48's answers "failed".
    QTest::addColumn<bool>("answersFailed");
    QTest::newRow("never answered") << false;
    QTest::newRow("answered failed") << true;
}

void TestPortalGrabFake::questionPastThePortalsPatience() {
    QFETCH(bool, answersFailed);
    // The portal stops waiting for its question before the grab gives up;
    // where it answers, long before: only its answer can end the grab.
    const std::chrono::milliseconds patience(400);
    const std::chrono::milliseconds timeout(answersFailed ? 20000 : 600);
    PortalScreenshotGrabber grabber(QDBusConnection::sessionBus(), timeout, patience);
    QImage picture;
    GrabWait wait;
    QElapsedTimer asked;
    asked.start();
    grabber.Grab(picture, false, wait.Recorder(1));
    QVERIFY(WaitForCalls(1));
    if (answersFailed) {
        QTest::qWait(int(patience.count() - asked.elapsed()) + 20);
        m_portal->Respond(0, 2, {});
    }
    QVERIFY(wait.WaitFor(1));
    QVERIFY2(wait.results[0].error.contains(QStringLiteral("Allow")),
             qPrintable(wait.results[0].error));
    QVERIFY(wait.results[0].lasting);
    // An answered request is not closed; one never answered is.
    if (answersFailed) {
        QTest::qWait(100);
        QCOMPARE(m_portal->closed, 0);
    } else {
        QTRY_COMPARE(m_portal->closed, 1);
    }

    // A scheduled grab asks no new question: it fails at once, quietly.
    grabber.Grab(picture, false, wait.Recorder(2));
    QCOMPARE(wait.results.size(), std::size_t(2));
    QCOMPARE(wait.results[1].error, wait.results[0].error);
    QVERIFY(wait.results[1].lasting);
    QTest::qWait(100);
    QCOMPARE(m_portal->calls.size(), std::size_t(1));

    // The user asks: the question comes again, and the answer serves them.
    grabber.UserAsks();
    grabber.Grab(picture, false, wait.Recorder(3));
    QVERIFY(WaitForCalls(2));
    const QString file = Picture(m_home.filePath(QStringLiteral("Screenshot.png")), Qt::magenta);
    m_portal->Respond(1, 0, Uri(file));
    QVERIFY(wait.WaitFor(3));
    QVERIFY2(wait.results[2].error.isEmpty(), qPrintable(wait.results[2].error));
    QCOMPARE(picture.pixelColor(5, 5), QColor(Qt::magenta));
    // From then on the schedule asks the portal as before.
    grabber.Grab(picture, false, wait.Recorder(4));
    QVERIFY(WaitForCalls(3));
}

QTEST_MAIN(TestPortalGrabFake)
#include "tst_portal_grab_fake.moc"

// The platform chosen away from a plain X server, on a desktop that offers
// no way to read the screen and no hotkey portal: it refuses, saying so, and
// says what the user can do instead. A compositor that never answers keeps
// the look waiting, not the event loop.
#include "common/AppError.h"
#include "desktop/Platform.h"
#include "desktop/wayland/GlobalShortcutsPortal.h"
#include "desktop/wayland/WaylandPlatform.h"
#include "desktop/wayland/WaylandScreenGrabber.h"
#include "support/EnvVar.h"

#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Neither a compositor nor a session bus to ask.
struct NothingToAsk {
    EnvVar wayland{"WAYLAND_DISPLAY", true, "snapvane-test-no-such-display"};
    EnvVar bus{"DBUS_SESSION_BUS_ADDRESS", true, "unix:path=/nonexistent/snapvane-test-bus"};
};

// A Wayland socket whose compositor takes the connection and never
// answers, until told to hang up.
class SilentCompositor {
public:
    SilentCompositor() {
        const QByteArray path = QFile::encodeName(m_dir.filePath(QStringLiteral("wayland-silent")));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (!m_dir.isValid() || std::size_t(path.size()) >= sizeof address.sun_path)
            return;
        std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
        m_listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_listening < 0 ||
            ::bind(m_listening, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_listening, 4) != 0)
            return;
        m_path = path;
        m_notifier = std::make_unique<QSocketNotifier>(m_listening, QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] {
            const int client = ::accept4(m_listening, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0)
                m_clients.push_back(client);
        });
    }
    ~SilentCompositor() {
        HangUp();
        m_notifier.reset();
        if (m_listening >= 0)
            ::close(m_listening);
    }
    SilentCompositor(const SilentCompositor&) = delete;
    SilentCompositor& operator=(const SilentCompositor&) = delete;

    // For WAYLAND_DISPLAY: an absolute path is taken as the socket.
    const QByteArray& Path() const { return m_path; }
    // Whether a client connected and sent its first requests.
    bool Asked() const {
        for (int client : m_clients) {
            int waiting = 0;
            if (::ioctl(client, FIONREAD, &waiting) == 0 && waiting > 0)
                return true;
        }
        return false;
    }
    void HangUp() {
        for (int client : m_clients)
            ::close(client);
        m_clients.clear();
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_path;
    int m_listening = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::vector<int> m_clients;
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

    void silentCompositorDoesNotHoldTheLoop() {
        SilentCompositor compositor;
        QVERIFY(!compositor.Path().isEmpty());
        EnvVar wayland{"WAYLAND_DISPLAY", true, compositor.Path()};
        EnvVar bus{"DBUS_SESSION_BUS_ADDRESS", true, "unix:path=/nonexistent/snapvane-test-bus"};
        WaylandScreenGrabber grabber;
        QSignalSpy looked(&grabber, &WaylandScreenGrabber::Looked);
        QImage image;
        std::optional<ScreenGrabber::Result> result;
        grabber.Grab(image, false, [&](const ScreenGrabber::Result& r) { result = r; });
        // The compositor is asked while the loop goes on; the grab waits
        // for the look.
        QTRY_VERIFY_WITH_TIMEOUT(compositor.Asked(), 30000);
        QVERIFY(grabber.Looking());
        QCOMPARE(looked.count(), 0);
        QVERIFY(!result);
        // It goes away: the look goes on to the other ways and ends.
        compositor.HangUp();
        QVERIFY(looked.wait(30000));
        QCOMPARE(looked[0][0].value<WaylandScreenGrabber::Way>(), WaylandScreenGrabber::Way::None);
        QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 30000);
        QVERIFY(result->lasting);
        QVERIFY(!result->image);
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

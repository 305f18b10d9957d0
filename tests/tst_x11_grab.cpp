// The screen grab and the pointer under a real X server: which rectangle is
// the primary screen, what the pixels are, how the shared segment lives, and
// where the pointer lands.

#include "common/AppError.h"
#include "desktop/x11/X11PointerSource.h"
#include "desktop/x11/X11ScreenGrabber.h"
#include "support/XTestClient.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QRegion>
#include <QtTest>

#include <memory>
#include <optional>
#include <stdexcept>
#include <unistd.h>
#include <xcb/randr.h>

namespace {

// One X11 grab, which finishes before Grab returns; a failure is thrown as
// the window throws it.
ScreenGrabber::Result GrabNow(ScreenGrabber& grabber, QImage& image, bool pointer = false,
                              ScreenChoice screens = ScreenChoice::Primary) {
    std::optional<ScreenGrabber::Result> result;
    grabber.GrabScreens(image, screens, pointer,
                        [&](const ScreenGrabber::Result& r) { result = r; });
    if (!result)
        throw std::logic_error("the X11 grab did not finish before it returned");
    if (!result->error.isEmpty())
        throw AppError(result->error);
    return *result;
}

// Another client of the same server that also lays out monitors; what it
// changed is undone when it goes.
class OtherClient : public XTestClient {
public:
    ~OtherClient() {
        if (!xcb_connection_has_error(Connection())) {
            DeleteMonitor();
            ClearPrimaryOutput();
        }
    }

    // A monitor of RandR 1.5 that no output backs; `primary` marks it so.
    // Made with xrandr: libxcb's SetMonitor request sometimes goes out with
    // a wrong length and closes the connection.
    bool SetMonitor(const QRect& rect, bool primary) {
        DeleteMonitor();
        m_monitor = Xrandr({QStringLiteral("--setmonitor"),
                            (primary ? QStringLiteral("*") : QString()) + kMonitor, Geometry(rect),
                            QStringLiteral("none")});
        return m_monitor;
    }
    void DeleteMonitor() {
        if (m_monitor)
            Xrandr({QStringLiteral("--delmonitor"), kMonitor});
        m_monitor = false;
        if (m_second)
            Xrandr({QStringLiteral("--delmonitor"), kSecond});
        m_second = false;
    }
    // Two monitors side by side, the first primary. The first takes over the
    // server's one output, so that the output's own monitor, which covers
    // the whole root window, is gone while they are there.
    bool SetTwoMonitors(const QRect& first, const QRect& second) {
        DeleteMonitor();
        const QString output = FirstOutputName();
        m_monitor =
            !output.isEmpty() && Xrandr({QStringLiteral("--setmonitor"),
                                         QLatin1Char('*') + kMonitor, Geometry(first), output});
        m_second = m_monitor && Xrandr({QStringLiteral("--setmonitor"), kSecond, Geometry(second),
                                        QStringLiteral("none")});
        return m_second;
    }
    // Makes the first output with a CRTC primary; returns the CRTC's rectangle.
    QRect SetPrimaryOutput() {
        xcb_connection_t* c = Connection();
        XReply<xcb_randr_get_screen_resources_current_reply_t> res(
            xcb_randr_get_screen_resources_current_reply(
                c, xcb_randr_get_screen_resources_current(c, Root()), nullptr));
        if (!res)
            return {};
        const xcb_randr_output_t* outputs =
            xcb_randr_get_screen_resources_current_outputs(res.get());
        for (int i = 0; i < xcb_randr_get_screen_resources_current_outputs_length(res.get()); ++i) {
            XReply<xcb_randr_get_output_info_reply_t> out(xcb_randr_get_output_info_reply(
                c, xcb_randr_get_output_info(c, outputs[i], XCB_CURRENT_TIME), nullptr));
            if (!out || out->crtc == XCB_NONE)
                continue;
            XReply<xcb_randr_get_crtc_info_reply_t> crtc(xcb_randr_get_crtc_info_reply(
                c, xcb_randr_get_crtc_info(c, out->crtc, XCB_CURRENT_TIME), nullptr));
            xcb_randr_set_output_primary(c, Root(), outputs[i]);
            Sync();
            return QRect(crtc->x, crtc->y, crtc->width, crtc->height);
        }
        return {};
    }
    void ClearPrimaryOutput() {
        xcb_randr_set_output_primary(Connection(), Root(), XCB_NONE);
        Sync();
    }

private:
    bool m_monitor = false;
    static inline const QString kMonitor = QStringLiteral("SNAPVANE_TEST");

    bool m_second = false;
    static inline const QString kSecond = QStringLiteral("SNAPVANE_TEST2");

    static QString Geometry(const QRect& rect) {
        return QStringLiteral("%1/100x%2/100+%3+%4")
            .arg(rect.width())
            .arg(rect.height())
            .arg(rect.x())
            .arg(rect.y());
    }
    QString FirstOutputName() {
        xcb_connection_t* c = Connection();
        XReply<xcb_randr_get_screen_resources_current_reply_t> res(
            xcb_randr_get_screen_resources_current_reply(
                c, xcb_randr_get_screen_resources_current(c, Root()), nullptr));
        if (!res || xcb_randr_get_screen_resources_current_outputs_length(res.get()) < 1)
            return {};
        XReply<xcb_randr_get_output_info_reply_t> out(xcb_randr_get_output_info_reply(
            c,
            xcb_randr_get_output_info(
                c, xcb_randr_get_screen_resources_current_outputs(res.get())[0], XCB_CURRENT_TIME),
            nullptr));
        if (!out)
            return {};
        return QString::fromLatin1(
            reinterpret_cast<const char*>(xcb_randr_get_output_info_name(out.get())),
            xcb_randr_get_output_info_name_length(out.get()));
    }

    static bool Xrandr(const QStringList& args) {
        QProcess process;
        process.start(QStringLiteral("xrandr"), args);
        return process.waitForFinished() && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    }
};

struct Segments {
    int count = -1;
    qint64 residentBytes = 0; // pages in memory, whoever touched them
};

// System V segments this process created that still exist.
Segments OwnSegments() {
    QFile file(QStringLiteral("/proc/sysvipc/shm"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    file.readLine(); // header
    Segments own{0, 0};
    const QByteArray pid = QByteArray::number(getpid());
    while (!file.atEnd()) {
        const QList<QByteArray> fields = file.readLine().simplified().split(' ');
        if (fields.size() > 14 && fields.at(4) == pid) {
            ++own.count;
            own.residentBytes += fields.at(14).toLongLong();
        }
    }
    return own;
}

const QRect kFirstMonitor(0, 0, 800, 600);
const QRect kSecondMonitor(900, 100, 1000, 700);

QRgb Rgb(const QImage& image, int x, int y) {
    return image.pixel(x, y) & 0xFFFFFF;
}

} // namespace

class TestX11Grab : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<OtherClient> m_other;

private slots:
    void init() {
        if (const char* why = PlatformMismatch("withoutX11GrabThrows"))
            QSKIP(why);
        if (OnX11()) {
            m_other = std::make_unique<OtherClient>();
            QVERIFY(m_other->Ok());
        }
    }
    void cleanup() { m_other.reset(); }

    void withoutX11GrabThrows() {
        X11ScreenGrabber grabber;
        QImage image;
        QVERIFY_THROWS_EXCEPTION(AppError, GrabNow(grabber, image));
        QVERIFY_THROWS_EXCEPTION(AppError, grabber.PrimaryRect());
        X11PointerSource pointer;
        QVERIFY_THROWS_EXCEPTION(AppError, pointer.DrawPointer(image, QPoint()));
    }

    void primaryRectFollowsRandR() {
        X11ScreenGrabber grabber;
        const QRect root(QPoint(0, 0), m_other->ScreenSize());
        QCOMPARE(grabber.PrimaryRect(), root);

        // No primary output: the monitor marked primary, else the first one.
        const QRect monitor(100, 50, 640, 480);
        QVERIFY(m_other->SetMonitor(monitor, true));
        QCOMPARE(grabber.PrimaryRect(), monitor);

        // A primary output wins over monitors.
        const QRect output = m_other->SetPrimaryOutput();
        QVERIFY(!output.isEmpty());
        QCOMPARE(grabber.PrimaryRect(), output);
        m_other->ClearPrimaryOutput();
        QCOMPARE(grabber.PrimaryRect(), monitor);

        // A monitor reaching past the root window is cut to what exists.
        QVERIFY(m_other->SetMonitor(QRect(root.width() - 100, 0, 640, 480), true));
        QCOMPARE(grabber.PrimaryRect(), QRect(root.width() - 100, 0, 100, 480));
    }

    void grabReadsPrimaryRectangle_data() {
        QTest::addColumn<X11ScreenGrabber::Transport>("transport");
        QTest::newRow("shared memory") << X11ScreenGrabber::Transport::Auto;
        QTest::newRow("plain") << X11ScreenGrabber::Transport::PlainOnly;
    }
    void grabReadsPrimaryRectangle() {
        QFETCH(X11ScreenGrabber::Transport, transport);
        QVERIFY(m_other->SetMonitor(QRect(100, 50, 640, 480), true));
        const xcb_window_t block = m_other->Paint(QRect(120, 70, 200, 100), 0xC08040);
        m_other->Paint(QRect(50, 25, 40, 600), 0x204060); // left of the primary screen

        X11ScreenGrabber grabber(transport);
        QImage image;
        GrabNow(grabber, image);
        QCOMPARE(image.size(), QSize(640, 480));
        QCOMPARE(image.format(), QImage::Format_RGB32);
        QCOMPARE(Rgb(image, 20, 20), QRgb(0xC08040));
        QCOMPARE(Rgb(image, 219, 119), QRgb(0xC08040));
        QVERIFY(Rgb(image, 220, 120) != 0xC08040);
        QVERIFY(Rgb(image, 19, 19) != 0xC08040);
        for (int y = 0; y < image.height(); ++y)
            QVERIFY(Rgb(image, 0, y) != 0x204060);

        // The next shot shows the screen as it is now.
        m_other->Recolour(block, 0x10E0A0);
        GrabNow(grabber, image);
        QCOMPARE(Rgb(image, 20, 20), QRgb(0x10E0A0));
    }

    // Two monitors of different sizes with a gap between them, over a
    // picture whose every pixel tells where it is: each choice's picture is
    // exactly its part of the screen, and what no monitor shows is black.
    void grabTakesChosenScreens_data() {
        QTest::addColumn<X11ScreenGrabber::Transport>("transport");
        QTest::addColumn<ScreenChoice>("screens");
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<QRect>("expected");
        const QRect a = kFirstMonitor;
        const QRect b = kSecondMonitor;
        for (const auto transport :
             {X11ScreenGrabber::Transport::Auto, X11ScreenGrabber::Transport::PlainOnly}) {
            const char* way = transport == X11ScreenGrabber::Transport::Auto ? "shm" : "plain";
            QTest::addRow("%s primary", way)
                << transport << ScreenChoice::Primary << b.center() << a;
            QTest::addRow("%s all", way) << transport << ScreenChoice::All << a.center() << (a | b);
            QTest::addRow("%s pointer on second", way)
                << transport << ScreenChoice::UnderPointer << b.center() << b;
            QTest::addRow("%s pointer on first", way)
                << transport << ScreenChoice::UnderPointer << QPoint(5, 5) << a;
            // In the gap between them: the primary.
            QTest::addRow("%s pointer in gap", way)
                << transport << ScreenChoice::UnderPointer << QPoint(850, 300) << a;
        }
    }
    void grabTakesChosenScreens() {
        QFETCH(X11ScreenGrabber::Transport, transport);
        QFETCH(ScreenChoice, screens);
        QFETCH(QPoint, pointer);
        QFETCH(QRect, expected);
        const QSize root = m_other->ScreenSize();
        QVERIFY(root.width() >= 1900 && root.height() >= 800);
        QImage pattern(root, QImage::Format_RGB32);
        for (int y = 0; y < pattern.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(pattern.scanLine(y));
            for (int x = 0; x < pattern.width(); ++x)
                row[x] = qRgb(x & 0xFF, y & 0xFF, ((x >> 8) << 4) | (y >> 8));
        }
        m_other->Show(pattern, QPoint(0, 0));
        QVERIFY(m_other->SetTwoMonitors(kFirstMonitor, kSecondMonitor));
        m_other->WarpPointer(pointer);

        QImage reference = pattern.copy(expected);
        if (screens == ScreenChoice::All) {
            QRegion gaps(expected);
            gaps -= QRegion(kFirstMonitor);
            gaps -= QRegion(kSecondMonitor);
            QPainter painter(&reference);
            for (const QRect& gap : gaps)
                painter.fillRect(gap, Qt::black);
        }

        X11ScreenGrabber grabber(transport);
        QCOMPARE(grabber.ScreensRect(screens), expected);
        QImage image;
        GrabNow(grabber, image, false, screens);
        QCOMPARE(image.size(), expected.size());
        QCOMPARE(image.convertToFormat(QImage::Format_RGB32), reference);
        // A second shot of the same choice reuses what the first set up.
        GrabNow(grabber, image, false, screens);
        QCOMPARE(image.convertToFormat(QImage::Format_RGB32), reference);
    }

    void sharedSegmentIsReusedAndOutlivesGrabber() {
        const int before = OwnSegments().count;
        QVERIFY(before >= 0);
        QVERIFY(m_other->SetMonitor(QRect(0, 0, 640, 480), true));
        const xcb_window_t block = m_other->Paint(QRect(10, 10, 50, 50), 0x112233);
        auto grabber = std::make_unique<X11ScreenGrabber>();
        QImage image;
        GrabNow(*grabber, image);
        const uchar* pixels = image.constBits();
        m_other->Recolour(block, 0x445566);
        GrabNow(*grabber, image);
        GrabNow(*grabber, image);
        QCOMPARE(image.constBits(), pixels);
        QCOMPARE(Rgb(image, 20, 20), QRgb(0x445566));
        QCOMPARE(OwnSegments().count, before + 1);

        // A new size makes a new segment; a picture kept from before stays
        // readable, and its segment goes once nothing uses it.
        QImage kept = image;
        QVERIFY(m_other->SetMonitor(QRect(0, 0, 320, 240), true));
        GrabNow(*grabber, image);
        QCOMPARE(image.size(), QSize(320, 240));
        QCOMPARE(Rgb(kept, 20, 20), QRgb(0x445566));
        kept = QImage();
        SyncQtConnection();
        QCOMPARE(OwnSegments().count, before + 1);

        // The grabber's end leaves the last picture readable, then frees all.
        m_other->Recolour(block, 0x778899);
        GrabNow(*grabber, image);
        grabber.reset();
        QCOMPARE(Rgb(image, 20, 20), QRgb(0x778899));
        image = QImage();
        SyncQtConnection();
        QCOMPARE(OwnSegments().count, before);
    }

    void releaseGivesPicturePagesBack_data() { grabReadsPrimaryRectangle_data(); }
    void releaseGivesPicturePagesBack() {
        QFETCH(X11ScreenGrabber::Transport, transport);
        QVERIFY(m_other->SetMonitor(QRect(0, 0, 640, 480), true));
        const xcb_window_t block = m_other->Paint(QRect(10, 10, 50, 50), 0x112233);
        X11ScreenGrabber grabber(transport);
        QImage image;
        GrabNow(grabber, image);
        const qint64 bytes = 640 * 480 * 4;
        const bool shared = transport == X11ScreenGrabber::Transport::Auto;
        if (shared)
            QVERIFY(OwnSegments().residentBytes >= bytes);

        grabber.ReleaseMemory(image);
        if (shared) {
            // Freed, not only unmapped from this process.
            QCOMPARE(OwnSegments().residentBytes, 0);
        } else {
            QVERIFY(image.isNull());
        }

        m_other->Recolour(block, 0x445566);
        GrabNow(grabber, image);
        QCOMPARE(image.size(), QSize(640, 480));
        QCOMPARE(Rgb(image, 20, 20), QRgb(0x445566));
        if (shared)
            QVERIFY(OwnSegments().residentBytes >= bytes);
    }

    void pointerDrawnAtHotSpot_data() {
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<QPoint>("origin");
        QTest::newRow("inside") << QPoint(400, 300) << QPoint(0, 0);
        QTest::newRow("shot away from the desktop's corner") << QPoint(400, 300) << QPoint(100, 50);
        QTest::newRow("partly past the right edge") << QPoint(638, 100) << QPoint(0, 0);
        QTest::newRow("partly above the top edge") << QPoint(300, 52) << QPoint(0, 50);
        QTest::newRow("on another monitor") << QPoint(900, 300) << QPoint(0, 0);
    }
    void pointerDrawnAtHotSpot() {
        QFETCH(QPoint, pointer);
        QFETCH(QPoint, origin);
        m_other->WarpPointer(pointer);
        QPoint cursorAt;
        const QImage cursor = m_other->Cursor(&cursorAt);
        QVERIFY(!cursor.isNull());
        QVERIFY(cursorAt.x() <= pointer.x() && cursorAt.y() <= pointer.y());

        const QRgb background = 0x123456;
        QImage shot(640, 480, QImage::Format_RGB32);
        shot.fill(background);
        X11PointerSource source;
        source.DrawPointer(shot, origin);

        // Opaque cursor pixels replace the shot's, clear ones leave it; the
        // edges of the shape (partly clear) are not judged here.
        int cursorOpaque = 0;
        for (int y = 0; y < cursor.height(); ++y) {
            for (int x = 0; x < cursor.width(); ++x)
                cursorOpaque += qAlpha(cursor.pixel(x, y)) == 255;
        }
        QVERIFY(cursorOpaque > 0);
        const QPoint offset = cursorAt - origin;
        int opaque = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                const QPoint c = QPoint(x, y) - offset;
                const QRgb got = shot.pixel(x, y) & 0xFFFFFF;
                if (!cursor.rect().contains(c)) {
                    QCOMPARE(got, background);
                    continue;
                }
                const QRgb px = cursor.pixel(c);
                if (qAlpha(px) == 255) {
                    QCOMPARE(got, px & 0xFFFFFF);
                    ++opaque;
                } else if (qAlpha(px) == 0) {
                    QCOMPARE(got, background);
                }
            }
        }
        if (shot.rect().contains(QRect(offset, cursor.size())))
            QCOMPARE(opaque, cursorOpaque);
    }
};

QTEST_MAIN(TestX11Grab)
#include "tst_x11_grab.moc"

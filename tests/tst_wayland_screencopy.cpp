// The wlroots screen copy on a headless sway (scripts/with-wayland): the
// pixels of a known window against the desktop's own capture (grim), the
// reused buffer, reading ahead, the pointer request, the output's scale, and
// a clean refusal where there is no compositor.

#include "desktop/wayland/WlrScreencopyGrabber.h"
#include "support/EnvVar.h"
#include "support/Sway.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryFile>
#include <QtTest>

#include <cstdio>
#include <unistd.h>

namespace {

// The output's colour, set by scripts/with-wayland.
const QRgb kBackground = 0x2a6e3f;
// Where the pattern window is put, in output pixels.
const QRect kWindow(100, 100, 400, 300);

QRgb Rgb(const QImage& image, QPoint at) {
    return image.pixel(at) & 0xFFFFFF;
}

struct Shot {
    QString error;
    bool pointerDrawn = false;
    qreal scale = 0;
    bool called = false;
};

Shot GrabInto(ScreenGrabber& grabber, QImage& image, bool includePointer) {
    Shot shot;
    grabber.Grab(image, includePointer, [&](const ScreenGrabber::Result& result) {
        shot.called = true;
        shot.error = result.error;
        shot.pointerDrawn = result.pointerDrawn;
        shot.scale = result.scale;
        if (result.error.isEmpty() && result.image != &image)
            shot.error = QStringLiteral("result names another image");
    });
    return shot;
}

// Pixels that differ, ignoring the unused byte; the first one's place in `first`.
int Differences(const QImage& a, const QImage& b, QPoint* first) {
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if ((ra[x] ^ rb[x]) & 0xFFFFFF) {
                if (count++ == 0)
                    *first = QPoint(x, y);
            }
        }
    }
    return count;
}

// What differs from the pattern window's quadrants and the background
// around it as they must appear on screen; empty when all is in place.
QString PatternProblem(const QImage& image) {
    if (image.size() != QSize(1920, 1080))
        return QStringLiteral("picture of %1x%2").arg(image.width()).arg(image.height());
    const QPoint inset(20, 20);
    const struct {
        QPoint at;
        QRgb rgb;
    } samples[] = {
        {kWindow.topLeft() + inset, 0xff0000},
        {kWindow.topRight() + QPoint(-inset.x(), inset.y()), 0x00ff00},
        {kWindow.bottomLeft() + QPoint(inset.x(), -inset.y()), 0x0000ff},
        {kWindow.bottomRight() - inset, 0xffffff},
        {kWindow.topLeft() - QPoint(1, 1), kBackground},
        {kWindow.bottomRight() + QPoint(1, 1), kBackground},
        {QPoint(1919, 1079), kBackground},
    };
    for (const auto& sample : samples) {
        if (Rgb(image, sample.at) != sample.rgb)
            return QStringLiteral("%1,%2 is #%3, not #%4")
                .arg(sample.at.x())
                .arg(sample.at.y())
                .arg(Rgb(image, sample.at), 6, 16, QLatin1Char('0'))
                .arg(sample.rgb, 6, 16, QLatin1Char('0'));
    }
    return {};
}

bool ShowsPattern(const QImage& image) {
    return PatternProblem(image).isEmpty();
}

// stderr into a file for the life of the object.
class StderrCapture {
public:
    explicit StderrCapture(const QString& path) {
        std::fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        QFile::remove(path);
        m_file = std::fopen(QFile::encodeName(path).constData(), "w");
        if (m_file)
            dup2(fileno(m_file), STDERR_FILENO);
    }
    ~StderrCapture() {
        std::fflush(stderr);
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
        if (m_file)
            std::fclose(m_file);
    }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

private:
    int m_saved = -1;
    FILE* m_file = nullptr;
};

} // namespace

class TestWaylandScreencopy : public QObject {
    Q_OBJECT

private:
    QProcess m_window;

    static bool OnSway() { return qEnvironmentVariableIsSet("SWAYSOCK"); }

private slots:
    void initTestCase() {
        if (!OnSway())
            return;
        QVERIFY2(Sway::StartWindow(m_window, QStringLiteral(SNAPVANE_PATTERN_WINDOW),
                                   QStringLiteral("snapvane-pattern"), kWindow),
                 "the pattern window did not appear in place");
    }
    void cleanupTestCase() {
        m_window.kill();
        m_window.waitForFinished();
    }

    void withoutCompositorGrabFails() {
        EnvVar display("WAYLAND_DISPLAY", true, "snapvane-no-such-display");
        QVERIFY(!WlrScreencopyGrabber::Probe());
        WlrScreencopyGrabber grabber;
        QImage image;
        const Shot shot = GrabInto(grabber, image, false);
        QVERIFY(shot.called);
        QVERIFY2(shot.error.startsWith(QStringLiteral("截取屏幕失败: ")), qPrintable(shot.error));
        QVERIFY(image.isNull());
        QCOMPARE(grabber.PrimaryRect(), QRect());
    }

    void pixelsMatchDesktopCapture() {
        if (!OnSway())
            QSKIP("needs headless sway: scripts/with-wayland sway ...");
        QVERIFY(WlrScreencopyGrabber::Probe());
        WlrScreencopyGrabber grabber;
        QCOMPARE(grabber.PrimaryRect(), QRect(0, 0, 1920, 1080));

        // The window is placed, resized and drawn in its own time.
        QImage image;
        QString problem;
        const auto look = [&] {
            const Shot shot = GrabInto(grabber, image, false);
            problem = shot.error.isEmpty() ? PatternProblem(image) : shot.error;
            return problem.isEmpty();
        };
        QTRY_VERIFY2_WITH_TIMEOUT(look(), qPrintable(problem), 20000);
        QCOMPARE(image.format(), QImage::Format_RGB32);

        // Nothing on screen moves now: both captures see the same frame.
        const Shot shot = GrabInto(grabber, image, false);
        QVERIFY2(shot.error.isEmpty(), qPrintable(shot.error));
        const QImage reference = Sway::Grim();
        QCOMPARE(reference.size(), image.size());
        QPoint first;
        const int differences = Differences(image, reference, &first);
        QVERIFY2(differences == 0, qPrintable(QStringLiteral("%1 pixels differ, first at %2,%3")
                                                  .arg(differences)
                                                  .arg(first.x())
                                                  .arg(first.y())));
    }

    void bufferReusedUntilReleased() {
        if (!OnSway())
            QSKIP("needs headless sway: scripts/with-wayland sway ...");
        WlrScreencopyGrabber grabber;
        QImage image;
        QVERIFY(GrabInto(grabber, image, false).error.isEmpty());
        QVERIFY(ShowsPattern(image));
        const QImage kept = image; // an earlier picture held elsewhere
        const uchar* bits = image.constBits();

        // The same memory, filled again, and no copy made of it.
        QVERIFY(GrabInto(grabber, image, false).error.isEmpty());
        QCOMPARE(image.constBits(), bits);
        QVERIFY(ShowsPattern(image));

        // Released pages come back filled by the next grab.
        grabber.ReleaseMemory(image);
        QVERIFY(GrabInto(grabber, image, false).error.isEmpty());
        QVERIFY(ShowsPattern(image));

        // A picture outlives its grabber.
        const QImage last = image;
        image = QImage();
        {
            WlrScreencopyGrabber gone;
            QVERIFY(GrabInto(gone, image, false).error.isEmpty());
        }
        QVERIFY(ShowsPattern(image));
        QVERIFY(ShowsPattern(kept));
        QVERIFY(ShowsPattern(last));
    }

    // A grab read ahead shows the screen as it is when the grab is asked
    // for: read ahead just before, the early request is used; read ahead
    // long before, and the screen changed since, it is not.
    void preparedGrabShowsScreenAtGrab() {
        if (!OnSway())
            QSKIP("needs headless sway: scripts/with-wayland sway ...");
        WlrScreencopyGrabber grabber;
        QVERIFY(grabber.PrepareLeadMs() > 0);
        QImage image;
        grabber.Prepare(false);
        QVERIFY(GrabInto(grabber, image, false).error.isEmpty());
        QVERIFY2(ShowsPattern(image), qPrintable(PatternProblem(image)));

        const auto moveTo = [](QPoint where) {
            return Sway::Run(QStringLiteral("[app_id=\"snapvane-pattern\"] move absolute "
                                            "position %1 %2")
                                 .arg(where.x())
                                 .arg(where.y()));
        };
        grabber.Prepare(false);
        QTest::qWait(200); // the compositor has copied the frame of that moment
        QVERIFY(moveTo(QPoint(900, 600)));
        QTRY_VERIFY_WITH_TIMEOUT(!ShowsPattern(Sway::Grim()), 10000);
        QVERIFY(GrabInto(grabber, image, false).error.isEmpty());
        QVERIFY2(!ShowsPattern(image), "the grab showed the screen of its early request");
        QCOMPARE(Rgb(image, kWindow.topLeft() + QPoint(20, 20)), kBackground);

        QVERIFY(moveTo(kWindow.topLeft()));
        QTRY_VERIFY_WITH_TIMEOUT(
            GrabInto(grabber, image, false).error.isEmpty() && ShowsPattern(image), 10000);
    }

    // No headless desktop draws a pointer, so what can be checked is that the
    // compositor is asked to, and only when wanted: the client's protocol log.
    // libwayland keeps logging once a connection turned it on, so this comes last.
    void pointerAskedOfCompositor() {
        if (!OnSway())
            QSKIP("needs headless sway: scripts/with-wayland sway ...");
        const QString logPath = QDir::temp().filePath(QStringLiteral("snapvane-wayland-debug.log"));
        Shot with, without, withAfterPrepared;
        {
            EnvVar debug("WAYLAND_DEBUG", true, "client");
            StderrCapture capture(logPath);
            WlrScreencopyGrabber grabber;
            QImage image;
            with = GrabInto(grabber, image, true);
            without = GrabInto(grabber, image, false);
            // Read ahead without the pointer, then asked with it: asked again.
            grabber.Prepare(false);
            withAfterPrepared = GrabInto(grabber, image, true);
        }
        QVERIFY2(with.error.isEmpty(), qPrintable(with.error));
        QVERIFY2(without.error.isEmpty(), qPrintable(without.error));
        QVERIFY2(withAfterPrepared.error.isEmpty(), qPrintable(withAfterPrepared.error));
        QVERIFY(with.pointerDrawn);
        QVERIFY(!without.pointerDrawn);
        QVERIFY(withAfterPrepared.pointerDrawn);

        QFile log(logPath);
        QVERIFY(log.open(QIODevice::ReadOnly));
        QList<int> overlay;
        // libwayland 1.21 writes object ids as @N, 1.23 as #N.
        static const QRegularExpression request(
            QStringLiteral(R"(zwlr_screencopy_manager_v1[@#]\d+\.capture_output\(new id )"
                           R"(zwlr_screencopy_frame_v1[@#]\d+, (\d+), wl_output[@#]\d+\))"));
        for (const QByteArray& line : log.readAll().split('\n')) {
            const QRegularExpressionMatch match = request.match(QString::fromUtf8(line));
            if (match.hasMatch())
                overlay.append(match.captured(1).toInt());
        }
        QCOMPARE(overlay, (QList<int>{1, 0, 0, 1}));
    }

    void scaleOfTheOutput_data() {
        QTest::addColumn<QString>("scale");
        QTest::addColumn<qreal>("expected");
        QTest::newRow("200 %") << "2" << 2.0;
        // Said as 2 by the output itself, 1.5 by its size in window pixels.
        QTest::newRow("150 %") << "1.5" << 1.5;
        QTest::newRow("100 %") << "1" << 1.0;
    }
    // Every physical pixel, whatever the scale, and the scale with it. Last:
    // the other tests place windows on an output of scale 1.
    void scaleOfTheOutput() {
        if (!OnSway())
            QSKIP("needs headless sway: scripts/with-wayland sway ...");
        QFETCH(QString, scale);
        QFETCH(qreal, expected);
        QVERIFY(Sway::Run(QStringLiteral("output HEADLESS-1 scale ") + scale));
        const auto restore =
            qScopeGuard([] { Sway::Run(QStringLiteral("output HEADLESS-1 scale 1")); });
        WlrScreencopyGrabber grabber;
        QImage image;
        const Shot shot = GrabInto(grabber, image, false);
        QVERIFY2(shot.error.isEmpty(), qPrintable(shot.error));
        QCOMPARE(image.size(), QSize(1920, 1080));
        QCOMPARE(shot.scale, expected);
    }
};

QTEST_GUILESS_MAIN(TestWaylandScreencopy)
#include "tst_wayland_screencopy.moc"

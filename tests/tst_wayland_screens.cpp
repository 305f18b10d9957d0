// The choice of screens on a headless sway (scripts/with-wayland) with a
// second output of another size beside the first, a gap between them: each
// output shows a picture whose every pixel tells where it is, as its
// background; each choice's picture is compared with the desktop's own
// capture (grim) and with those pictures.

#include "desktop/wayland/WlrScreencopyGrabber.h"
#include "support/EnvVar.h"
#include "support/Sway.h"

#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QRect kFirst(0, 0, 1920, 1080); // scripts/with-wayland's output
const QRect kSecond(2000, 100, 1280, 720);

// A picture no two pixels of which are alike within one output, and unlike
// the other output's: `salt` sets the blue.
QImage Pattern(QSize size, int salt) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = qRgb(x & 0xFF, y & 0xFF, (salt << 6) | ((x >> 8) << 3) | (y >> 8));
    }
    return image;
}

QImage GrimOf(const QStringList& options) {
    QProcess grim;
    grim.start(QStringLiteral("grim"),
               options +
                   QStringList{QStringLiteral("-t"), QStringLiteral("ppm"), QStringLiteral("-")});
    if (!grim.waitForFinished(20000) || grim.exitCode() != 0)
        return {};
    return QImage::fromData(grim.readAllStandardOutput(), "PPM")
        .convertToFormat(QImage::Format_RGB32);
}

struct Shot {
    QString error;
    bool lasting = false;
    qreal scale = 0;
};

Shot GrabInto(ScreenGrabber& grabber, QImage& image, ScreenChoice screens) {
    Shot shot{QStringLiteral("no answer")};
    grabber.GrabScreens(image, screens, false, [&](const ScreenGrabber::Result& result) {
        shot = {result.error, result.lasting, result.scale};
    });
    return shot;
}

} // namespace

class TestWaylandScreens : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QImage m_first;
    QImage m_second;

    static bool OnSway() { return qEnvironmentVariableIsSet("SWAYSOCK"); }

    // Shows `picture` as an output's background, drawn 1:1.
    bool ShowOn(const QString& output, const QImage& picture, const QString& file) {
        const QString path = m_dir.filePath(file);
        return picture.save(path) &&
               Sway::Run(QStringLiteral("output %1 bg %2 center").arg(output, path));
    }

private slots:
    void initTestCase() {
        if (!OnSway())
            QSKIP("needs headless sway: scripts/with-wayland sway ...");
        if (qEnvironmentVariableIntValue("SNAPVANE_WAYLAND_SCALE") > 1)
            QSKIP("the layout below is at scale 1");
        QVERIFY(m_dir.isValid());
        QVERIFY(Sway::Run(QStringLiteral("create_output")));
        QVERIFY(Sway::Run(QStringLiteral("output HEADLESS-2 mode %1x%2 position %3 %4")
                              .arg(kSecond.width())
                              .arg(kSecond.height())
                              .arg(kSecond.x())
                              .arg(kSecond.y())));
        m_first = Pattern(kFirst.size(), 1);
        m_second = Pattern(kSecond.size(), 2);
        QVERIFY(ShowOn(QStringLiteral("HEADLESS-1"), m_first, QStringLiteral("first.png")));
        QVERIFY(ShowOn(QStringLiteral("HEADLESS-2"), m_second, QStringLiteral("second.png")));
        // The backgrounds are drawn by a client of their own, in its time.
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return GrimOf({QStringLiteral("-o"), QStringLiteral("HEADLESS-1")}) ==
                                    m_first &&
                                GrimOf({QStringLiteral("-o"), QStringLiteral("HEADLESS-2")}) ==
                                    m_second;
                     },
                     20000),
                 "the outputs do not show their pictures");
    }

    void allIsTheWholeLayout() {
        WlrScreencopyGrabber grabber;
        QImage image;
        const Shot shot = GrabInto(grabber, image, ScreenChoice::All);
        QVERIFY2(shot.error.isEmpty(), qPrintable(shot.error));
        QCOMPARE(shot.scale, 1.0);

        QImage expected(kFirst.united(kSecond).size(), QImage::Format_RGB32);
        expected.fill(Qt::black);
        QPainter painter(&expected);
        painter.drawImage(kFirst.topLeft(), m_first);
        painter.drawImage(kSecond.topLeft(), m_second);
        painter.end();
        QCOMPARE(image.size(), QSize(3280, 1080));
        QCOMPARE(image, expected);
        // The desktop's own capture lays it out the same.
        QCOMPARE(image, GrimOf({}));
    }

    void underPointerIsSwaysFocusedOutput_data() {
        QTest::addColumn<QString>("output");
        QTest::newRow("second") << QStringLiteral("HEADLESS-2");
        QTest::newRow("first") << QStringLiteral("HEADLESS-1");
    }
    void underPointerIsSwaysFocusedOutput() {
        QFETCH(QString, output);
        QVERIFY(Sway::Run(QStringLiteral("focus output ") + output));
        WlrScreencopyGrabber grabber;
        QImage image;
        const Shot shot = GrabInto(grabber, image, ScreenChoice::UnderPointer);
        QVERIFY2(shot.error.isEmpty(), qPrintable(shot.error));
        QCOMPARE(image, output == QStringLiteral("HEADLESS-2") ? m_second : m_first);
        QCOMPARE(image, GrimOf({QStringLiteral("-o"), output}));

        // The primary stays the primary wherever the focus is.
        GrabInto(grabber, image, ScreenChoice::Primary);
        QCOMPARE(image, m_first);
    }

    void underPointerWithoutSwayIsRefused() {
        EnvVar sock("SWAYSOCK", false, {});
        WlrScreencopyGrabber grabber;
        QVERIFY(!grabber.CannotTake(ScreenChoice::UnderPointer).isEmpty());
        QVERIFY(grabber.CannotTake(ScreenChoice::All).isEmpty());
        QImage image;
        const Shot shot = GrabInto(grabber, image, ScreenChoice::UnderPointer);
        QCOMPARE(shot.error, grabber.CannotTake(ScreenChoice::UnderPointer));
        QVERIFY(shot.lasting);
        QVERIFY(image.isNull());
    }
};

QTEST_GUILESS_MAIN(TestWaylandScreens)
#include "tst_wayland_screens.moc"

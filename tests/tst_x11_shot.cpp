// Whole shots under a real X server through the window and the X11 platform:
// a known picture on the screen, the file read back with libjpeg, the
// watermark where its anchor puts it, as large as the screen's density makes
// it, the pointer when asked for. SNAPVANE_TEST_SCALE names the density the
// desktop is set to (Xft.dpi / 96), so that a run meant for a dense screen
// cannot pass on an ordinary one.
#include "app/Countdown.h"
#include "app/ufrmMain.h"
#include "capture/JpegEncoder.h"
#include "capture/MarkLayout.h"
#include "capture/ShotBitmap.h"
#include "desktop/Platform.h"
#include "support/JpegDecode.h"
#include "support/TestFiles.h"
#include "support/TestSupport.h"
#include "support/XTestClient.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QtTest>

struct Window {
    static void Shoot(TfrmMain& w, const QDateTime& stamp) {
        w.Guard([&] { w.ShootStamped(stamp); });
    }
    static QString SavePath(TfrmMain& w) { return w.Shots().SavePath(); }
    static const QImage& Shot(TfrmMain& w) { return w.Shots().Picture(); }
    // The extent of the last picture's watermark, drawn at the density of
    // the screen (what the X11 grabber reports).
    static QSize MarkExtent(TfrmMain& w) {
        return TextExtentOf(
            w.Mark().WatermarkFont().ToQFont(QGuiApplication::primaryScreen()->devicePixelRatio()),
            w.Mark().MarkText());
    }
    static QString MarkText(TfrmMain& w) { return w.Mark().MarkText(); }
};

namespace {

// A photo-like picture whose green never rises above its red or blue, so
// the green watermark is the only green on the screen.
QImage Photo(QSize size) {
    QImage img(size, QImage::Format_RGB32);
    quint32 state = 2015;
    for (int y = 0; y < img.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            const int noise = int(state >> 29) - 4;
            const int r = 120 + int(90 * std::sin(x / 97.0 + y / 151.0)) + noise;
            const int b = 120 + int(90 * std::cos(x / 173.0 - y / 61.0)) - noise;
            const int g = (r + b) / 3;
            row[x] = qRgb(r, g, b);
        }
    }
    return img;
}

bool IsMarkGreen(QRgb c) {
    return qGreen(c) > 150 && qGreen(c) - std::max(qRed(c), qBlue(c)) > 90;
}

// True when `p` lies in a System V shared-memory mapping of this process.
bool InSharedSegment(const void* p) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    const auto at = quintptr(p);
    for (const QByteArray& line : maps.readAll().split('\n')) {
        if (!line.contains("SYSV"))
            continue;
        const QList<QByteArray> range = line.split(' ').value(0).split('-');
        bool ok1 = false;
        bool ok2 = false;
        const quintptr begin = range.value(0).toULongLong(&ok1, 16);
        const quintptr end = range.value(1).toULongLong(&ok2, 16);
        if (ok1 && ok2 && at >= begin && at < end)
            return true;
    }
    return false;
}

const QDateTime kStamp(QDate(2015, 12, 22), QTime(9, 5, 3));

} // namespace

class TestX11Shot : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<WindowFixture> m_fx;
    std::unique_ptr<XTestClient> m_screen;
    QImage m_photo;

    // A window on the real platform whose settings are `more` on top of a
    // green bold watermark "WWW WW" and quality 90 (the first of two equal
    // keys is the one read).
    std::unique_ptr<TfrmMain> MakeWindow(const QStringList& more) {
        m_fx->WriteConfig(
            more + QStringList{QStringLiteral("RootSavePath=") + m_fx->Dir(),
                               QStringLiteral("AutoCapture=False"),
                               QStringLiteral("SysAutorun=False"), QStringLiteral("PicQuality=90"),
                               QStringLiteral("MarkPreText=WWW"), QStringLiteral("MarkSufText=WW"),
                               QStringLiteral("MarkDate=0"), QStringLiteral("MarkTime=0"),
                               QStringLiteral("MarkColor=clLime"), QStringLiteral("MarkSize=28"),
                               QStringLiteral("MarkStyle=fsBold")});
        auto w = std::make_unique<TfrmMain>(CreatePlatform(), std::make_unique<FakeDialogs>());
        // The window is never shown, so it covers nothing on the screen.
        return w;
    }

    DecodedJpeg ShootAndRead(TfrmMain& w) {
        Window::Shoot(w, kStamp);
        if (!m_fx->errors.isEmpty())
            qWarning() << m_fx->errors;
        return DecodeJpeg(ReadAll(Window::SavePath(w)));
    }

private slots:
    void initTestCase() {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server (xcb)");
        // An autostart entry, should one be written, lands in a throw-away home.
        m_home = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", m_home->path().toUtf8());
        const QByteArray expected = qgetenv("SNAPVANE_TEST_SCALE");
        if (!expected.isEmpty())
            QCOMPARE(QGuiApplication::primaryScreen()->devicePixelRatio(), expected.toDouble());
        m_screen = std::make_unique<XTestClient>();
        QVERIFY(m_screen->Ok());
        m_photo = Photo(m_screen->ScreenSize());
        m_screen->Show(m_photo, QPoint(0, 0));
    }
    void init() { m_fx = std::make_unique<WindowFixture>(kStamp); }
    void cleanup() { m_fx.reset(); }

    void shotShowsTheScreen() {
        auto w = MakeWindow({QStringLiteral("IncludeCur=False"), QStringLiteral("MarkPosition=0")});
        const DecodedJpeg d = ShootAndRead(*w);
        QVERIFY2(m_fx->errors.isEmpty(), qPrintable(m_fx->errors.join('\n')));
        QCOMPARE(Window::SavePath(*w), m_fx->Dir() + QStringLiteral("/2015-12-22/09：05：03.jpg"));
        QVERIFY(d.ok);
        QCOMPARE(d.components, 3);
        QVERIFY(!d.progressive);
        QVERIFY(d.jfif);
        QCOMPARE(d.image.size(), m_photo.size());

        // Every pixel away from the watermark matches the screen within what
        // JPEG at quality 90 takes away.
        const QRect mark(QPoint(0, 0), Window::MarkExtent(*w) + QSize(16, 16));
        qint64 sum = 0;
        qint64 count = 0;
        int worst = 0;
        for (int y = 0; y < d.image.height(); y += 3) {
            for (int x = 0; x < d.image.width(); x += 3) {
                if (mark.contains(x, y))
                    continue;
                const QRgb got = d.image.pixel(x, y);
                const QRgb want = m_photo.pixel(x, y);
                for (int diff : {qRed(got) - qRed(want), qGreen(got) - qGreen(want),
                                 qBlue(got) - qBlue(want)}) {
                    sum += std::abs(diff);
                    worst = std::max(worst, std::abs(diff));
                    ++count;
                }
            }
        }
        QVERIFY2(double(sum) / double(count) < 3.0,
                 qPrintable(QStringLiteral("mean error %1").arg(double(sum) / double(count))));
        QVERIFY2(worst < 40, qPrintable(QStringLiteral("worst error %1").arg(worst)));

        // The shot was drawn on where the grabber put it: the shared memory
        // the server wrote into, not a private copy made by the painting.
        const uchar* pixels = Window::Shot(*w).constBits();
        QVERIFY(InSharedSegment(pixels));
        Window::Shoot(*w, kStamp.addSecs(1));
        QCOMPARE(Window::Shot(*w).constBits(), pixels);
        QVERIFY(InSharedSegment(pixels));
    }

    void watermarkAtAnchor_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("horPix");
        QTest::addColumn<int>("verPix");
        QTest::newRow("上左 with margins") << 0 << 5 << 7;
        QTest::newRow("下右 with margins") << 6 << -10 << -12;
        QTest::newRow("居中") << 3 << 0 << 0;
    }
    void watermarkAtAnchor() {
        QFETCH(int, position);
        QFETCH(int, horPix);
        QFETCH(int, verPix);
        auto w = MakeWindow({QStringLiteral("IncludeCur=False"),
                             QStringLiteral("MarkPosition=%1").arg(position),
                             QStringLiteral("MarkHorPix=%1").arg(horPix),
                             QStringLiteral("MarkVerPix=%1").arg(verPix)});
        const DecodedJpeg d = ShootAndRead(*w);
        QVERIFY2(m_fx->errors.isEmpty(), qPrintable(m_fx->errors.join('\n')));
        QVERIFY(d.ok);
        QCOMPARE(Window::MarkText(*w), QStringLiteral("WWW WW"));

        // Where the anchor table puts a text of this extent on this screen.
        const QSize screen = d.image.size();
        const QSize text = Window::MarkExtent(*w);
        QPoint at;
        if (position == 0)
            at = QPoint(0, 0);
        else if (position == 3)
            at = QPoint((screen.width() - text.width()) / 2, (screen.height() - text.height()) / 2);
        else
            at = QPoint(screen.width() - text.width(), screen.height() - text.height());
        // The margins are the window's pixels, scaled to the screen's.
        const qreal scale = QGuiApplication::primaryScreen()->devicePixelRatio();
        const QRect box(at + QPoint(ScaleMargin(horPix, scale), ScaleMargin(verPix, scale)), text);

        QRect found;
        int inside = 0;
        int outside = 0;
        for (int y = 0; y < d.image.height(); ++y) {
            for (int x = 0; x < d.image.width(); ++x) {
                if (!IsMarkGreen(d.image.pixel(x, y)))
                    continue;
                found |= QRect(x, y, 1, 1);
                if (box.adjusted(-2, -2, 2, 2).contains(x, y))
                    ++inside;
                else
                    ++outside;
            }
        }
        QVERIFY2(inside > 200, qPrintable(QString::number(inside)));
        QCOMPARE(outside, 0);
        // The glyphs reach both ends of the box: "W" has almost no bearing.
        QVERIFY2(
            std::abs(found.left() - box.left()) <= 6,
            qPrintable(
                QStringLiteral("ink from x %1, box from x %2").arg(found.left()).arg(box.left())));
        QVERIFY2(
            std::abs(found.right() - box.right()) <= 6,
            qPrintable(
                QStringLiteral("ink to x %1, box to x %2").arg(found.right()).arg(box.right())));
    }

    // A 40-point capital M covers on the picture what it covers on the
    // screen: about 38 px high at 96 dpi, twice that at 192; the margins
    // grow the same way.
    void stampAtScreenDensity() {
        const qreal scale = QGuiApplication::primaryScreen()->devicePixelRatio();
        auto w = MakeWindow({QStringLiteral("IncludeCur=False"), QStringLiteral("MarkPosition=0"),
                             QStringLiteral("MarkHorPix=30"), QStringLiteral("MarkVerPix=20"),
                             QStringLiteral("MarkPreText=M"), QStringLiteral("MarkSufText="),
                             QStringLiteral("MarkSize=40"), QStringLiteral("MarkStyle=")});
        const DecodedJpeg d = ShootAndRead(*w);
        QVERIFY2(m_fx->errors.isEmpty(), qPrintable(m_fx->errors.join('\n')));
        QVERIFY(d.ok);
        // Every physical pixel of the screen.
        QCOMPARE(d.image.size(), m_screen->ScreenSize());

        // A capital M of 40 points is about 38 px high on a 96-dpi screen.
        const QRect ordinary = OrdinaryStampInk(*w, QStringLiteral("M "), QPoint(30, 20));
        QVERIFY2(ordinary.height() >= 36 && ordinary.height() <= 41,
                 qPrintable(QString::number(ordinary.height())));
        const QRect found =
            InkOf(d.image.copy(0, 0, int(300 * scale), int(300 * scale)), IsMarkGreen);
        const QString mismatch = ScaledInkMismatch(found, ordinary, scale);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    }

    void pointerWhenAsked_data() {
        QTest::addColumn<bool>("include");
        QTest::newRow("checked") << true;
        QTest::newRow("unchecked") << false;
    }
    void pointerWhenAsked() {
        QFETCH(bool, include);
        // A flat grey patch, the pointer in its middle, the watermark far away.
        const QRect patch(600, 400, 200, 160);
        QImage grey(patch.size(), QImage::Format_RGB32);
        grey.fill(qRgb(128, 128, 128));
        m_screen->Show(grey, patch.topLeft());
        const QPoint pointer(700, 480);
        m_screen->WarpPointer(pointer);

        auto w = MakeWindow({QStringLiteral("IncludeCur=") +
                                 (include ? QStringLiteral("True") : QStringLiteral("False")),
                             QStringLiteral("MarkPosition=0")});
        const DecodedJpeg d = ShootAndRead(*w);
        QVERIFY2(m_fx->errors.isEmpty(), qPrintable(m_fx->errors.join('\n')));
        QVERIFY(d.ok);

        QRect drawn;
        const QRect inner = patch.adjusted(8, 8, -8, -8);
        for (int y = inner.top(); y <= inner.bottom(); ++y) {
            for (int x = inner.left(); x <= inner.right(); ++x) {
                const QRgb c = d.image.pixel(x, y);
                if (std::abs(qGray(c) - 128) > 48)
                    drawn |= QRect(x, y, 1, 1);
            }
        }
        if (!include) {
            QVERIFY2(drawn.isNull(), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                    .arg(drawn.x())
                                                    .arg(drawn.y())
                                                    .arg(drawn.width())
                                                    .arg(drawn.height())));
            return;
        }

        // The shape's opaque part, its hot spot on the pointer's position.
        QPoint topLeft;
        const QImage cursor = m_screen->Cursor(&topLeft);
        QVERIFY(!cursor.isNull());
        QRect opaque;
        for (int y = 0; y < cursor.height(); ++y) {
            for (int x = 0; x < cursor.width(); ++x) {
                if (qAlpha(cursor.pixel(x, y)) > 128)
                    opaque |= QRect(x, y, 1, 1);
            }
        }
        QVERIFY(!opaque.isNull());
        const QRect expected = opaque.translated(topLeft);
        // The hot spot is at the tip of the shape, not always on its opaque
        // part: Breeze 6's arrow has it on the half-transparent outline.
        QVERIFY(expected.adjusted(-2, -2, 2, 2).contains(pointer));
        QVERIFY(!drawn.isNull());
        QVERIFY2(std::abs(drawn.left() - expected.left()) <= 2 &&
                     std::abs(drawn.top() - expected.top()) <= 2 &&
                     std::abs(drawn.right() - expected.right()) <= 2 &&
                     std::abs(drawn.bottom() - expected.bottom()) <= 2,
                 qPrintable(QStringLiteral("drawn %1,%2-%3,%4; expected %5,%6-%7,%8")
                                .arg(drawn.left())
                                .arg(drawn.top())
                                .arg(drawn.right())
                                .arg(drawn.bottom())
                                .arg(expected.left())
                                .arg(expected.top())
                                .arg(expected.right())
                                .arg(expected.bottom())));
    }
};

QTEST_MAIN(TestX11Shot)
#include "tst_x11_shot.moc"

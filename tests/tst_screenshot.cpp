// One shot on a fake screen: where the picture goes and what it is called,
// what the file holds, the quality, the failures (no folder, no number, a
// full disk) and the manual shot.
#include "app/Countdown.h"
#include "app/ufrmMain.h"
#include "capture/JpegEncoder.h"
#include "capture/ShotBitmap.h"
#include "support/FileSizeLimit.h"
#include "support/TestFiles.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <algorithm>

// A user's shot stamped as the test says, and what it left.
struct Window {
    static void Shoot(TfrmMain& w, const QDateTime& t) { w.ShootStamped(t); }
    static QDateTime ShotTime(TfrmMain& w) { return w.ShotTime(); }
    static void SetLastAutoShotTime(TfrmMain& w, const QDateTime& t) {
        w.Schedule().SetLastAutoShotTime(t);
    }
    static QDateTime LastAutoShotTime(TfrmMain& w) { return w.Schedule().LastAutoShotTime(); }
    static QString SavePath(TfrmMain& w) { return w.Shots().SavePath(); }
    static const QImage& Shot(TfrmMain& w) { return w.Shots().Picture(); }
    static QPoint Mark(TfrmMain& w) { return w.Mark().MarkPlace(); }
    static std::size_t JpegSize(TfrmMain& w) { return w.Shots().Jpeg().Size(); }
    // The extent of the last picture's watermark, drawn for a screen of
    // `scale` physical pixels per window pixel.
    static QSize MarkExtent(TfrmMain& w, qreal scale = 1.0) {
        return TextExtentOf(w.Mark().WatermarkFont().ToQFont(scale), w.Mark().MarkText());
    }
    static QString MarkText(TfrmMain& w) { return w.Mark().MarkText(); }
    static void Close(TfrmMain& w) { w.FormClose(); }
};

namespace {

const QChar kColon(0xFF1A);

// "HH：mm：ss" + suffix, spelt out here rather than computed.
QString name(const char* hh, const char* mm, const char* ss, const QString& suffix) {
    return QLatin1String(hh) + kColon + QLatin1String(mm) + kColon + QLatin1String(ss) + suffix;
}

// Every file in a folder, hidden ones (a left-over temporary file) included.
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// What the JPEG stream's markers say, read without a decoder.
struct JpegMarkers {
    bool soi = false;
    bool jfif = false;
    int sof = -1; // 0: baseline, 2: progressive
    int components = 0;
    QList<QList<int>> tables; // quantisation tables, zig-zag order
};

JpegMarkers readMarkers(const QByteArray& data) {
    JpegMarkers m;
    const auto byte = [&](qsizetype i) { return i < data.size() ? int(uchar(data.at(i))) : -1; };
    m.soi = byte(0) == 0xFF && byte(1) == 0xD8;
    qsizetype i = 2;
    while (m.soi && byte(i) == 0xFF) {
        const int marker = byte(i + 1);
        if (marker == 0xDA || marker == 0xD9 || marker < 0)
            break;
        const int length = byte(i + 2) * 256 + byte(i + 3);
        const QByteArray payload = data.mid(i + 4, length - 2);
        if (marker == 0xE0 && payload.startsWith(QByteArray("JFIF\0", 5)))
            m.jfif = true;
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
            marker != 0xCC) {
            m.sof = marker - 0xC0;
            m.components = payload.size() > 5 ? int(uchar(payload.at(5))) : 0;
        }
        if (marker == 0xDB) {
            for (qsizetype p = 0; p < payload.size();) {
                const bool wide = (uchar(payload.at(p)) >> 4) != 0;
                QList<int> table;
                for (int k = 0; k < 64; ++k) {
                    const qsizetype at = p + 1 + (wide ? 2 * k : k);
                    table << (wide ? int(uchar(payload.at(at))) * 256 +
                                         int(uchar(payload.at(at + 1)))
                                   : int(uchar(payload.at(at))));
                }
                m.tables << table;
                p += 1 + (wide ? 128 : 64);
            }
        }
        i += 2 + length;
    }
    return m;
}

// Settings for a window whose pictures go under `root`, idle unless `more`
// says otherwise (the first of two equal keys is the one read).
std::unique_ptr<TfrmMain> window(WindowFixture& fx, const QString& root,
                                 const QStringList& more = {}) {
    fx.WriteConfig(QStringList{QStringLiteral("RootSavePath=") + root} + more +
                   QStringList{QStringLiteral("AutoCapture=False")});
    auto w = fx.MakeWindow();
    if (!fx.errors.isEmpty())
        qWarning() << fx.errors;
    fx.errors.clear();
    return w;
}

void shoot(TfrmMain& w, const QDateTime& stamp) {
    w.Guard([&] { Window::Shoot(w, stamp); });
}

} // namespace

class TestScreenshot : public QObject {
    Q_OBJECT
private slots:
    void nameFolderAndContent_data();
    void nameFolderAndContent();
    void shotBeforeMidnightTakenAfterIt();
    void qualityLimited_data();
    void qualityLimited();
    void dayFolderCannotBeMade_data();
    void dayFolderCannotBeMade();
    void qualityNotANumber_data();
    void qualityNotANumber();
    void fullDiskKeepsOlderPicture();
    void markLayoutFollowsScreenBetweenShots();
    void stampAtScreenDensity_data();
    void stampAtScreenDensity();
    void trimBetweenShots_data();
    void trimBetweenShots();
    void manualShot();
    void manualShotThatFailsOpensNothing();
    void pointerOnlyWhenAsked_data();
    void pointerOnlyWhenAsked();
    void laterShotKeepsItsMoment();
    void laterShotsWaitTheirTurn();
    void laterPictureIsTheRequests();
    void screenReadLate_data();
    void screenReadLate();
    void laterFailureShownOnceAndNextShotRuns();
    void laterManualShotOpensFolderWhenWritten();
    void laterShotAfterWindowWent();
    void throwingGrabberBlocksNoLaterShot();
    void pointerNotPossibleSaidOnce();
    void lastingFailureToldOnce();
    void screensChosenTravelWithTheShot();
};

void TestScreenshot::nameFolderAndContent_data() {
    QTest::addColumn<QString>("rootTail");
    QTest::addColumn<QString>("picType");
    QTest::addColumn<QTime>("stamp");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("dayFolderTail"); // the path as the program spells it

    QTest::newRow("jpg") << "/shots"
                         << "0" << QTime(14, 5, 9) << name("14", "05", "09", QStringLiteral(".jpg"))
                         << "/shots/2015-12-22/";
    QTest::newRow("png holds JPEG")
        << "/shots"
        << "1" << QTime(23, 0, 0) << name("23", "00", "00", QStringLiteral(".png"))
        << "/shots/2015-12-22/";
    QTest::newRow("bmp holds JPEG")
        << "/shots"
        << "2" << QTime(0, 0, 1) << name("00", "00", "01", QStringLiteral(".bmp"))
        << "/shots/2015-12-22/";
    QTest::newRow("no type selected")
        << "/shots"
        << "7" << QTime(8, 7, 6) << name("08", "07", "06", QString()) << "/shots/2015-12-22/";
    // The separator is added after a root that already ends in one; the
    // file system reads the two as one.
    QTest::newRow("root ending in a separator")
        << "/x/"
        << "0" << QTime(14, 5, 9) << name("14", "05", "09", QStringLiteral(".jpg"))
        << "/x//2015-12-22/";
}

void TestScreenshot::nameFolderAndContent() {
    QFETCH(QString, rootTail);
    QFETCH(QString, picType);
    QFETCH(QTime, stamp);
    QFETCH(QString, fileName);
    QFETCH(QString, dayFolderTail);

    WindowFixture fx; // the clock reads 2015-12-22 09:05:03
    auto w = window(fx, fx.Dir() + rootTail,
                    {QStringLiteral("PicType=") + picType, QStringLiteral("PicQuality=90")});
    shoot(*w, QDateTime(QDate(2015, 12, 20), stamp));
    QVERIFY2(fx.errors.isEmpty(), qPrintable(fx.errors.join('\n')));

    const QString folder = fx.Dir() + dayFolderTail;
    QCOMPARE(Window::SavePath(*w), folder + fileName);
    // Only the picture: no temporary file left beside it.
    QCOMPARE(filesIn(folder), QStringList{fileName});
    // The time of the message is the clock's when the file was written, not
    // the shot's stamp.
    QCOMPARE(w->Message(), QStringLiteral(" 截屏成功 (时间: 09:05:03)"));

    const QByteArray bytes = ReadAll(folder + fileName);
    const JpegMarkers m = readMarkers(bytes);
    QVERIFY(m.soi);
    QVERIFY(m.jfif);
    QCOMPARE(m.sof, 0);
    QCOMPARE(m.components, 3);

    // The screen went in: the fake screen's white and black blocks are there.
    QImage picture;
    QVERIFY(picture.loadFromData(bytes, "JPEG"));
    QCOMPARE(picture.size(), QSize(1920, 1080));
    const auto grey = [&](int x, int y) { return qGray(picture.pixel(x, y)); };
    QVERIFY(grey(1920 / 4 + 100, 1080 / 4 + 60) > 245);
    QVERIFY(grey(1920 / 2 + 100, 1080 / 2 + 60) < 10);
}

void TestScreenshot::shotBeforeMidnightTakenAfterIt() {
    WindowFixture fx(QDateTime(QDate(2015, 12, 23), QTime(0, 0, 1)));
    auto w = window(fx, fx.Dir());
    shoot(*w, QDateTime(QDate(2015, 12, 22), QTime(23, 59, 58)));
    QVERIFY2(fx.errors.isEmpty(), qPrintable(fx.errors.join('\n')));
    QCOMPARE(filesIn(fx.Dir() + QStringLiteral("/2015-12-23")),
             QStringList{name("23", "59", "58", QStringLiteral(".jpg"))});
    QVERIFY(!QFileInfo::exists(fx.Dir() + QStringLiteral("/2015-12-22")));
}

void TestScreenshot::qualityLimited_data() {
    // The first entry (DC) of libjpeg's luminance and chrominance tables:
    // every entry is 255 at quality 1, the standard 16 and 17 at 50, 1 at 100.
    QTest::addColumn<QString>("quality");
    QTest::addColumn<int>("lumaDc");
    QTest::addColumn<int>("chromaDc");
    QTest::addColumn<bool>("uniform");
    QTest::newRow("0 counts as 1") << "0" << 255 << 255 << true;
    QTest::newRow("1") << "1" << 255 << 255 << true;
    QTest::newRow("50") << "50" << 16 << 17 << false;
    QTest::newRow("100") << "100" << 1 << 1 << true;
    QTest::newRow("250 counts as 100") << "250" << 1 << 1 << true;
    QTest::newRow("-5 counts as 1") << "-5" << 255 << 255 << true;
}

void TestScreenshot::qualityLimited() {
    QFETCH(QString, quality);
    QFETCH(int, lumaDc);
    QFETCH(int, chromaDc);
    QFETCH(bool, uniform);
    WindowFixture fx;
    auto w = window(fx, fx.Dir());
    w->SetEditText(Control<QLineEdit>(*w, "edtPicQuality"), quality);
    shoot(*w, fx.now);
    QVERIFY2(fx.errors.isEmpty(), qPrintable(fx.errors.join('\n')));

    const JpegMarkers m = readMarkers(ReadAll(Window::SavePath(*w)));
    QCOMPARE(m.sof, 0);
    QCOMPARE(m.tables.size(), 2);
    QCOMPARE(m.tables.at(0).at(0), lumaDc);
    QCOMPARE(m.tables.at(1).at(0), chromaDc);
    if (uniform) {
        for (const QList<int>& table : m.tables)
            QCOMPARE(*std::min_element(table.begin(), table.end()),
                     *std::max_element(table.begin(), table.end()));
    }
}

void TestScreenshot::dayFolderCannotBeMade_data() {
    QTest::addColumn<QString>("fileAt"); // where a file stands in the way
    QTest::newRow("in place of the day folder") << "/shots/2015-12-22";
    QTest::newRow("in place of the root") << "/shots";
}

void TestScreenshot::dayFolderCannotBeMade() {
    QFETCH(QString, fileAt);
    WindowFixture fx;
    auto w = window(fx, fx.Dir() + QStringLiteral("/shots"));
    QVERIFY(QDir().mkpath(QFileInfo(fx.Dir() + fileAt).absolutePath()));
    QFile blocker(fx.Dir() + fileAt);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    w->SetMessage(QStringLiteral("before"));

    shoot(*w, fx.now);
    const QString folder = fx.Dir() + QStringLiteral("/shots/2015-12-22/");
    QCOMPARE(fx.errors, QStringList{QStringLiteral("创建目录失败:") + folder});
    QCOMPARE(Window::SavePath(*w), folder);
    QCOMPARE(w->Message(), QStringLiteral("before"));
    QCOMPARE(QFileInfo(fx.Dir() + fileAt).size(), 0);
    QVERIFY(!QFileInfo(fx.Dir() + fileAt).isDir());
}

void TestScreenshot::qualityNotANumber_data() {
    QTest::addColumn<QString>("quality");
    QTest::newRow("empty") << "";
    QTest::newRow("letters") << "9x";
    QTest::newRow("past 32 bits") << "4294967296";
}

void TestScreenshot::qualityNotANumber() {
    QFETCH(QString, quality);
    WindowFixture fx;
    auto w = window(fx, fx.Dir());
    w->SetEditText(Control<QLineEdit>(*w, "edtPicQuality"), quality);
    w->SetMessage(QStringLiteral("before"));
    shoot(*w, fx.now);
    QCOMPARE(fx.errors,
             QStringList{QStringLiteral("''%1'' is not a valid integer value").arg(quality)});
    QCOMPARE(w->Message(), QStringLiteral("before"));
    const QString folder = fx.Dir() + QStringLiteral("/2015-12-22/");
    QCOMPARE(Window::SavePath(*w), folder + name("09", "05", "03", QStringLiteral(".jpg")));
    QCOMPARE(filesIn(folder), QStringList());
}

void TestScreenshot::fullDiskKeepsOlderPicture() {
    WindowFixture fx;
    auto w = window(fx, fx.Dir(), {QStringLiteral("PicQuality=30")});
    shoot(*w, fx.now);
    QVERIFY2(fx.errors.isEmpty(), qPrintable(fx.errors.join('\n')));
    const QString path = Window::SavePath(*w);
    const QByteArray older = ReadAll(path);
    QVERIFY(older.size() > 8192);
    w->SetMessage(QStringLiteral("before"));

    // The same name again, at a quality that makes a different picture.
    w->SetEditText(Control<QLineEdit>(*w, "edtPicQuality"), QStringLiteral("95"));
    {
        const FileSizeLimit full(4096);
        shoot(*w, fx.now);
    }
    QCOMPARE(fx.errors.size(), 1);
    QVERIFY2(fx.errors.at(0).contains(path), qPrintable(fx.errors.at(0)));
    QCOMPARE(w->Message(), QStringLiteral("before"));
    QCOMPARE(ReadAll(path), older);
    QCOMPARE(filesIn(QFileInfo(path).absolutePath()),
             QStringList{name("09", "05", "03", QStringLiteral(".jpg"))});

    // Room again: the next shot replaces the picture whole.
    fx.errors.clear();
    shoot(*w, fx.now);
    QVERIFY2(fx.errors.isEmpty(), qPrintable(fx.errors.join('\n')));
    const QByteArray newer = ReadAll(path);
    QVERIFY(newer.size() > older.size());
    QCOMPARE(readMarkers(newer).components, 3);
}

void TestScreenshot::markLayoutFollowsScreenBetweenShots() {
    WindowFixture fx;
    auto w = window(fx, fx.Dir(), {QStringLiteral("MarkPosition=6")}); // 下右
    shoot(*w, fx.now);
    const QSize extent = Window::MarkExtent(*w);
    QCOMPARE(Window::Mark(*w), QPoint(1920 - extent.width(), 1080 - extent.height()));

    // The screen changes between shots: the preview's layout follows it, not
    // the last picture.
    fx.fakes.grabber->rect = QRect(0, 0, 1024, 768);
    w->SetEditText(Control<QLineEdit>(*w, "edtMarkHorPix"), QStringLiteral("-10"));
    QCOMPARE(Window::Mark(*w), QPoint(1024 - extent.width() - 10, 768 - extent.height()));
}

void TestScreenshot::stampAtScreenDensity_data() {
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QPoint>("margins"); // in the shot's pixels
    QTest::newRow("100 %") << 1.0 << QSize(1920, 1080) << QPoint(-10, -15);
    QTest::newRow("150 %") << 1.5 << QSize(2880, 1620) << QPoint(-15, -23);
    QTest::newRow("200 %") << 2.0 << QSize(3840, 2160) << QPoint(-20, -30);
}

// On a denser screen the stamp covers as much of the screen as on an
// ordinary one: its font and margins grow with the density the grab
// reports, while the preview in the window stays as it was.
void TestScreenshot::stampAtScreenDensity() {
    QFETCH(qreal, scale);
    QFETCH(QSize, screen);
    QFETCH(QPoint, margins);
    WindowFixture fx;
    auto w = window(fx, fx.Dir(),
                    {QStringLiteral("MarkPosition=6"), QStringLiteral("MarkHorPix=-10"),
                     QStringLiteral("MarkVerPix=-15"), QStringLiteral("MarkSize=40"),
                     QStringLiteral("MarkPreText=MMM"), QStringLiteral("MarkDate=0"),
                     QStringLiteral("MarkTime=0"), QStringLiteral("MarkColor=clWhite")});
    fx.fakes.grabber->rect = QRect(QPoint(0, 0), screen);
    fx.fakes.grabber->scale = scale;
    const QSize preview = Control<QLabel>(*w, "lblFullMarkText")->size();
    shoot(*w, fx.now);
    QVERIFY2(fx.errors.isEmpty(), qPrintable(fx.errors.join('\n')));

    // The preview shows the text in the window's pixels, as before the shot.
    QCOMPARE(Control<QLabel>(*w, "lblFullMarkText")->size(), preview);
    // The shot's text is that many times larger, and placed by its own size
    // and the margins in the shot's pixels.
    const QSize extent = Window::MarkExtent(*w, scale);
    QVERIFY2(
        std::abs(extent.height() - scale * preview.height()) <= 2,
        qPrintable(QStringLiteral("%1 against %2").arg(extent.height()).arg(preview.height())));
    QVERIFY2(std::abs(extent.width() - scale * (preview.width() - 1)) <= 3,
             qPrintable(QStringLiteral("%1 against %2").arg(extent.width()).arg(preview.width())));
    QCOMPARE(Window::Mark(*w),
             QPoint(screen.width() - extent.width(), screen.height() - extent.height()) + margins);

    // The written picture has the screen's every pixel, and white letters
    // as high as the density makes them.
    QImage picture;
    QVERIFY(picture.load(Window::SavePath(*w), "JPEG"));
    QCOMPARE(picture.size(), screen);
    const QRect ink = InkOf(picture.copy(QRect(Window::Mark(*w), extent)),
                            [](QRgb c) { return qGray(c) > 240 && qBlue(c) > 200; });
    // A capital M of 40 points is about 38 px high at 96 dpi.
    QVERIFY2(std::abs(ink.height() - 38.5 * scale) <= 2.5 * scale,
             qPrintable(QString::number(ink.height())));
}

void TestScreenshot::trimBetweenShots_data() {
    QTest::addColumn<QString>("autoCapture");
    QTest::addColumn<QString>("interval");
    QTest::addColumn<bool>("released");
    QTest::newRow("schedule stopped") << "False"
                                      << "5" << true;
    QTest::newRow("next shot in 5 s") << "True"
                                      << "5" << false;
    QTest::newRow("next shot in 15 s") << "True"
                                       << "15" << false;
    QTest::newRow("next shot in a minute") << "True"
                                           << "60" << false;
    QTest::newRow("next shot in more than a minute") << "True"
                                                     << "61" << true;
    QTest::newRow("interval 0: no shot to come") << "True"
                                                 << "0" << true;
}

void TestScreenshot::trimBetweenShots() {
    QFETCH(QString, autoCapture);
    QFETCH(QString, interval);
    QFETCH(bool, released);
    WindowFixture fx;
    auto w = window(fx, fx.Dir(),
                    {QStringLiteral("PicQuality=90"), QStringLiteral("AutoCapture=") + autoCapture,
                     QStringLiteral("Interval=") + interval});
    shoot(*w, fx.now);
    const QByteArray first = ReadAll(Window::SavePath(*w));
    QVERIFY(!first.isEmpty());

    // The tenth tick of the trim gives the shot's picture and file buffer
    // back, unless the schedule shoots at least once a minute.
    for (int i = 0; i < 9; ++i)
        w->tmrClearMemoryTimer();
    QCOMPARE(fx.fakes.grabber->releases, 0);
    w->tmrClearMemoryTimer();
    QCOMPARE(fx.fakes.grabber->releases, released ? 1 : 0);
    QCOMPARE(Window::Shot(*w).isNull(), released);
    QCOMPARE(Window::JpegSize(*w) == 0, released);

    // The next shot makes them again: the same stamp gives the same file.
    shoot(*w, fx.now);
    QVERIFY2(fx.errors.isEmpty(), qPrintable(fx.errors.join('\n')));
    QCOMPARE(ReadAll(Window::SavePath(*w)), first);
}

void TestScreenshot::manualShot() {
    WindowFixture fx;
    auto w = window(fx, fx.Dir(), {QStringLiteral("AutoCapture=True")});
    QVERIFY(Control<QTimer>(*w, "tmrInterval")->isActive());
    w->show();
    const QDateTime chain(QDate(2015, 12, 22), QTime(9, 4, 50));
    Window::SetLastAutoShotTime(*w, chain);

    w->Guard([&] { w->btnCapClick(); });
    QVERIFY2(fx.errors.isEmpty(), qPrintable(fx.errors.join('\n')));
    QVERIFY(w->isMinimized());
    QCOMPARE(Window::ShotTime(*w), fx.now);
    QCOMPARE(Window::LastAutoShotTime(*w), chain);
    const QString folder = fx.Dir() + QStringLiteral("/2015-12-22/");
    QCOMPARE(fx.fakes.grabber->grabs, 1);
    QCOMPARE(filesIn(folder), QStringList{name("09", "05", "03", QStringLiteral(".jpg"))});
    // The day folder again, not the picture, and it is what the shell opens.
    QCOMPARE(Window::SavePath(*w), folder);
    QCOMPARE(fx.fakes.shell->opened, QStringList{folder});
    QCOMPARE(w->Message(), QStringLiteral(" 截屏成功 (时间: 09:05:03)"));
}

void TestScreenshot::manualShotThatFailsOpensNothing() {
    WindowFixture fx;
    auto w = window(fx, fx.Dir());
    fx.fakes.grabber->fail = true;
    w->Guard([&] { w->btnCapClick(); });
    QCOMPARE(fx.errors, QStringList{QStringLiteral("screen not readable")});
    QVERIFY(fx.fakes.shell->opened.isEmpty());
    QVERIFY(!QFileInfo::exists(fx.Dir() + QStringLiteral("/2015-12-22")));
}

void TestScreenshot::pointerOnlyWhenAsked_data() {
    QTest::addColumn<QString>("includeCur");
    QTest::addColumn<int>("draws");
    QTest::newRow("checked") << "True" << 1;
    QTest::newRow("unchecked") << "False" << 0;
}

void TestScreenshot::pointerOnlyWhenAsked() {
    QFETCH(QString, includeCur);
    QFETCH(int, draws);
    WindowFixture fx;
    auto w = window(fx, fx.Dir(), {QStringLiteral("IncludeCur=") + includeCur});
    QCOMPARE(Control<QCheckBox>(*w, "chkIncludeCur")->isChecked(), draws == 1);
    shoot(*w, fx.now);
    QVERIFY2(fx.errors.isEmpty(), qPrintable(fx.errors.join('\n')));
    QCOMPARE(fx.fakes.grabber->pointerDraws, draws);
}

void TestScreenshot::laterShotKeepsItsMoment() {
    WindowFixture fx;
    auto w = window(fx, fx.Dir(),
                    {QStringLiteral("MarkPreText=before"), QStringLiteral("MarkDate=0"),
                     QStringLiteral("MarkTime=1"), QStringLiteral("PicQuality=40")});
    fx.fakes.grabber->later = true;
    const QDateTime stamp = fx.now;
    shoot(*w, stamp);
    QCOMPARE(fx.fakes.grabber->InFlight(), 1);
    const QString folder = fx.Dir() + QStringLiteral("/2015-12-22");
    QVERIFY(!QFileInfo::exists(folder));

    // While the screen is on its way the window answers: the fields change,
    // the clock moves on, the clock display ticks.
    fx.now = stamp.addSecs(7);
    TypeInto(Control<QLineEdit>(*w, "edtMarkPreText"), QStringLiteral("after"));
    TypeInto(Control<QLineEdit>(*w, "edtPicQuality"), QStringLiteral("95"));
    w->Guard([&] { w->tmrTimeTimer(); });
    QCOMPARE(StoredSetting("MarkPreText"), QStringLiteral("after"));
    QVERIFY(Control<QLabel>(*w, "lblFullMarkText")->text().startsWith(QStringLiteral("after ")));

    fx.fakes.grabber->Finish();
    QVERIFY2(fx.errors.isEmpty(), qPrintable(fx.errors.join('\n')));
    // The name, the watermark and the quality of the moment it was asked for.
    QCOMPARE(filesIn(folder), QStringList{name("09", "05", "03", QStringLiteral(".jpg"))});
    QCOMPARE(Window::MarkText(*w), QStringLiteral("before 09:05:03 "));
    // The preview goes on showing the fields.
    QCOMPARE(Control<QLabel>(*w, "lblFullMarkText")->text(), QStringLiteral("after 09:05:03 "));
    const qint64 atFortyBytes =
        QFileInfo(folder + QLatin1Char('/') + name("09", "05", "03", QStringLiteral(".jpg")))
            .size();
    shoot(*w, stamp.addSecs(1));
    fx.fakes.grabber->Finish();
    const qint64 atNinetyFiveBytes =
        QFileInfo(folder + QLatin1Char('/') + name("09", "05", "04", QStringLiteral(".jpg")))
            .size();
    QVERIFY2(atFortyBytes < atNinetyFiveBytes,
             qPrintable(QStringLiteral("%1 %2").arg(atFortyBytes).arg(atNinetyFiveBytes)));
    QCOMPARE(w->Message(), QStringLiteral(" 截屏成功 (时间: 09:05:10)"));
}

void TestScreenshot::laterShotsWaitTheirTurn() {
    WindowFixture fx;
    auto w = window(fx, fx.Dir(), {QStringLiteral("MarkDate=0"), QStringLiteral("MarkTime=1")});
    fx.fakes.grabber->later = true;
    shoot(*w, fx.now);
    shoot(*w, fx.now.addSecs(5));
    // The second waits: never two grabs at once.
    QCOMPARE(fx.fakes.grabber->InFlight(), 1);
    fx.fakes.grabber->Finish();
    QCOMPARE(fx.fakes.grabber->InFlight(), 1);
    fx.fakes.grabber->Finish();
    QCOMPARE(fx.fakes.grabber->InFlight(), 0);
    QCOMPARE(fx.fakes.grabber->maxInFlight, 1);
    QVERIFY2(fx.errors.isEmpty(), qPrintable(fx.errors.join('\n')));
    // Each keeps its own stamp, in its name and in its watermark.
    QCOMPARE(filesIn(fx.Dir() + QStringLiteral("/2015-12-22")),
             (QStringList{name("09", "05", "03", QStringLiteral(".jpg")),
                          name("09", "05", "08", QStringLiteral(".jpg"))}));
    QCOMPARE(Window::MarkText(*w), QStringLiteral(" 09:05:08 "));
}

void TestScreenshot::laterPictureIsTheRequests() {
    // Asked for a second before midnight; the screen arrives after it, when
    // every field of the picture has changed.
    WindowFixture fx(QDateTime(QDate(2015, 12, 22), QTime(23, 59, 59)));
    auto w = window(fx, fx.Dir() + QStringLiteral("/a"),
                    {QStringLiteral("MarkPreText=asked"), QStringLiteral("MarkDate=0"),
                     QStringLiteral("MarkTime=0"), QStringLiteral("MarkPosition=3"),
                     QStringLiteral("MarkHorPix=40"), QStringLiteral("MarkVerPix=-20"),
                     QStringLiteral("MarkSize=28"), QStringLiteral("MarkColor=clRed"),
                     QStringLiteral("PicQuality=60")});
    const QString askedDay = fx.Dir() + QStringLiteral("/a/2015-12-22/");
    // The same request answered at once: the picture to expect.
    shoot(*w, fx.now);
    const QByteArray expected = ReadAll(askedDay + name("23", "59", "59", QStringLiteral(".jpg")));
    QVERIFY(!expected.isEmpty());
    const QPoint expectedMark = Window::Mark(*w);

    fx.fakes.grabber->later = true;
    shoot(*w, fx.now.addSecs(-1));
    fx.now = QDateTime(QDate(2015, 12, 23), QTime(0, 0, 1));
    TypeInto(Control<QLineEdit>(*w, "edtMarkPreText"), QStringLiteral("changed"));
    TypeInto(Control<QLineEdit>(*w, "edtMarkHorPix"), QStringLiteral("-300"));
    TypeInto(Control<QLineEdit>(*w, "edtMarkVerPix"), QStringLiteral("90"));
    TypeInto(Control<QLineEdit>(*w, "edtPicQuality"), QStringLiteral("95"));
    TypeInto(Control<QLineEdit>(*w, "edtRootSavePath"), fx.Dir() + QStringLiteral("/b"));
    Control<QComboBox>(*w, "cbMarkPosition")->setCurrentIndex(6);
    w->Mark().cbMarkPositionChange();
    Control<QComboBox>(*w, "cbbPicType")->setCurrentIndex(1);
    w->cbbPicTypeChange();
    fx.fakes.dialogs->colors.push_back(TColor(0x00FF00));
    w->Mark().btnMarkColorClick();
    MarkFont font = w->Mark().WatermarkFont();
    font.size = 12;
    font.styles = fsItalic;
    fx.fakes.dialogs->fonts.push_back(font);
    w->Mark().btnMarkFontClick();
    QVERIFY2(fx.errors.isEmpty(), qPrintable(fx.errors.join('\n')));

    fx.fakes.grabber->Finish();
    QVERIFY2(fx.errors.isEmpty(), qPrintable(fx.errors.join('\n')));
    // The request's folder, name, text, font, colour, place and quality:
    // the very picture the same request answered at once gave.
    QCOMPARE(filesIn(askedDay), (QStringList{name("23", "59", "58", QStringLiteral(".jpg")),
                                             name("23", "59", "59", QStringLiteral(".jpg"))}));
    QCOMPARE(ReadAll(askedDay + name("23", "59", "58", QStringLiteral(".jpg"))), expected);
    QCOMPARE(Window::Mark(*w), expectedMark);
    QVERIFY(!QFileInfo::exists(fx.Dir() + QStringLiteral("/a/2015-12-23")));
    QVERIFY(!QFileInfo::exists(fx.Dir() + QStringLiteral("/b")));
    // The preview shows the fields.
    QCOMPARE(Control<QLabel>(*w, "lblFullMarkText")->text(), QStringLiteral("changed "));

    // Asked for now, the changed fields make another picture.
    fx.fakes.grabber->later = false;
    shoot(*w, fx.now);
    const QString now = fx.Dir() + QStringLiteral("/b/2015-12-23/") +
                        name("00", "00", "01", QStringLiteral(".png"));
    QVERIFY(QFileInfo::exists(now));
    QVERIFY(ReadAll(now) != expected);
    QVERIFY(Window::Mark(*w) != expectedMark);
}

void TestScreenshot::screenReadLate_data() {
    QTest::addColumn<bool>("scheduled");
    QTest::addColumn<int>("lateMs");
    QTest::addColumn<QString>("written"); // the time in the name; empty: none
    // Within the way's accuracy the picture keeps the moment it was asked for.
    QTest::newRow("user's, in time") << false << 1500 << "09:05:03";
    QTest::newRow("scheduled, in time") << true << 1500 << "09:05:03";
    // Later, a user's shot says when its screen was read; a scheduled one
    // is left out.
    QTest::newRow("user's, late") << false << 5000 << "09:05:08";
    QTest::newRow("scheduled, late") << true << 5000 << "";
}

void TestScreenshot::screenReadLate() {
    QFETCH(bool, scheduled);
    QFETCH(int, lateMs);
    QFETCH(QString, written);
    WindowFixture fx;
    auto w = window(
        fx, fx.Dir(),
        {QStringLiteral("MarkDate=0"), QStringLiteral("MarkTime=1"), QStringLiteral("Interval=1")});
    FakeGrabber& grabber = *fx.fakes.grabber;
    grabber.later = true;
    grabber.readsAtFinish = true; // as the portal: the screen is read as it answers
    QCOMPARE(grabber.accuracyMs, 2000);
    if (scheduled) {
        w->btnControlClick();
        w->Guard([&] { w->tmrIntervalTimer(); });
    } else {
        w->Guard([&] { w->ShotCommand(); });
    }
    QCOMPARE(grabber.InFlight(), 1);
    fx.now = fx.now.addMSecs(lateMs);
    grabber.Finish();
    QVERIFY2(fx.errors.isEmpty(), qPrintable(fx.errors.join('\n')));
    const QStringList files = filesIn(fx.Dir() + QStringLiteral("/2015-12-22"));
    if (written.isEmpty()) {
        QCOMPARE(files, QStringList());
        QVERIFY2(w->Message().contains(QStringLiteral("跳过")), qPrintable(w->Message()));
        return;
    }
    const QString hhmmss = QString(written).replace(QLatin1Char(':'), kColon);
    QCOMPARE(files, QStringList{hhmmss + QStringLiteral(".jpg")});
    QCOMPARE(Window::MarkText(*w), QLatin1Char(' ') + written + QLatin1Char(' '));
}

void TestScreenshot::laterFailureShownOnceAndNextShotRuns() {
    WindowFixture fx;
    auto w = window(fx, fx.Dir());
    fx.fakes.grabber->later = true;
    shoot(*w, fx.now);
    shoot(*w, fx.now.addSecs(1));
    // Nothing fails while the request is made.
    QVERIFY(fx.errors.isEmpty());
    fx.fakes.grabber->fail = true;
    fx.fakes.grabber->Finish();
    QCOMPARE(fx.errors, QStringList{QStringLiteral("screen not readable")});
    fx.fakes.grabber->fail = false;
    fx.fakes.grabber->Finish();
    QCOMPARE(fx.errors, QStringList{QStringLiteral("screen not readable")});
    QCOMPARE(filesIn(fx.Dir() + QStringLiteral("/2015-12-22")),
             QStringList{name("09", "05", "04", QStringLiteral(".jpg"))});
}

void TestScreenshot::laterManualShotOpensFolderWhenWritten() {
    WindowFixture fx;
    auto w = window(fx, fx.Dir());
    fx.fakes.grabber->later = true;
    w->Guard([&] { w->btnCapClick(); });
    QVERIFY(fx.fakes.shell->opened.isEmpty());
    fx.fakes.grabber->Finish();
    const QString folder = fx.Dir() + QStringLiteral("/2015-12-22");
    QCOMPARE(fx.fakes.shell->opened, QStringList{folder + QLatin1Char('/')});
    QCOMPARE(filesIn(folder), QStringList{name("09", "05", "03", QStringLiteral(".jpg"))});
}

void TestScreenshot::laterShotAfterWindowWent() {
    WindowFixture fx;
    auto w = window(fx, fx.Dir());
    FakeGrabber* grabber = fx.fakes.grabber;
    grabber->later = true;
    shoot(*w, fx.now);
    shoot(*w, fx.now.addSecs(1));
    // Closed with a grab in flight: the picture it fills stays, nothing is
    // written and the waiting request is dropped.
    Window::Close(*w);
    grabber->Finish();
    QCOMPARE(grabber->InFlight(), 0);
    QVERIFY(!QFileInfo::exists(fx.Dir() + QStringLiteral("/2015-12-22")));
    QVERIFY(fx.errors.isEmpty());
}

void TestScreenshot::throwingGrabberBlocksNoLaterShot() {
    WindowFixture fx;
    auto w = window(fx, fx.Dir());
    fx.fakes.grabber->later = true;
    fx.fakes.grabber->throws = true;
    shoot(*w, fx.now);
    QCOMPARE(fx.errors, QStringList{QStringLiteral("grabber broke")});
    fx.fakes.grabber->throws = false;
    shoot(*w, fx.now.addSecs(1));
    QCOMPARE(fx.fakes.grabber->InFlight(), 1);
    fx.fakes.grabber->Finish();
    QCOMPARE(filesIn(fx.Dir() + QStringLiteral("/2015-12-22")),
             QStringList{name("09", "05", "04", QStringLiteral(".jpg"))});
}

void TestScreenshot::pointerNotPossibleSaidOnce() {
    WindowFixture fx;
    fx.WriteConfig({QStringLiteral("RootSavePath=") + fx.Dir(), QStringLiteral("IncludeCur=True"),
                    QStringLiteral("AutoCapture=False")});
    // The grabber's answer is known once the window is built; the fixture
    // builds both, so the note comes with the first shot that asks for it.
    auto w = fx.MakeWindow();
    fx.fakes.grabber->canIncludePointer = false;
    const QString note = QStringLiteral("此桌面上的截屏方式无法包含鼠标指针");
    shoot(*w, fx.now);
    QVERIFY2(fx.errors.isEmpty(), qPrintable(fx.errors.join('\n')));
    QCOMPARE(fx.fakes.grabber->pointerDraws, 0);
    QCOMPARE(w->Message(), QStringLiteral(" 截屏成功 (时间: 09:05:03); ") + note);
    QCOMPARE(Control<QCheckBox>(*w, "chkIncludeCur")->toolTip(), note);
    shoot(*w, fx.now.addSecs(1));
    QCOMPARE(w->Message(), QStringLiteral(" 截屏成功 (时间: 09:05:03)"));
}

void TestScreenshot::lastingFailureToldOnce() {
    WindowFixture fx;
    auto w = window(fx, fx.Dir());
    FakeGrabber* grabber = fx.fakes.grabber;
    grabber->fail = true;
    grabber->lasting = true;
    int second = 0;
    auto tick = [&] { shoot(*w, fx.now.addSecs(second++)); };
    for (int i = 0; i < 3; ++i)
        tick();
    // One box; the status bar keeps saying it.
    QCOMPARE(fx.errors, QStringList{QStringLiteral("screen not readable")});
    QCOMPARE(w->Message(), QStringLiteral("screen not readable"));

    // Other words are told, once.
    grabber->failure = QStringLiteral("no way at all");
    tick();
    tick();
    QCOMPARE(fx.errors.size(), 2);
    QCOMPARE(fx.errors.last(), QStringLiteral("no way at all"));

    // A shot that works ends it: the same failure afterwards is news again.
    grabber->fail = false;
    tick();
    QCOMPARE(filesIn(fx.Dir() + QStringLiteral("/2015-12-22")).size(), 1);
    grabber->fail = true;
    tick();
    tick();
    QCOMPARE(fx.errors.size(), 3);
    QCOMPARE(fx.errors.last(), QStringLiteral("no way at all"));

    // A failure that does not last is told every time, as before.
    grabber->lasting = false;
    tick();
    tick();
    QCOMPARE(fx.errors.size(), 5);
    QCOMPARE(filesIn(fx.Dir() + QStringLiteral("/2015-12-22")).size(), 1);
}

// The choice of screens is part of a shot's description: a shot queued
// behind another grabs what was chosen when it was asked for.
void TestScreenshot::screensChosenTravelWithTheShot() {
    WindowFixture fx;
    auto w = window(fx, fx.Dir(), {QStringLiteral("CaptureScreens=1")});
    FakeGrabber& grabber = *fx.fakes.grabber;
    grabber.later = true;
    shoot(*w, fx.now);
    shoot(*w, fx.now.addSecs(1));
    QCOMPARE(grabber.InFlight(), 1);
    auto* list = Control<QComboBox>(*w, "cbbCaptureScreens");
    list->setCurrentIndex(int(ScreenChoice::UnderPointer));
    w->cbbCaptureScreensChange();
    grabber.Finish();
    QCOMPARE(grabber.InFlight(), 1);
    grabber.Finish();
    grabber.later = false;
    shoot(*w, fx.now.addSecs(2));
    QVERIFY2(fx.errors.isEmpty(), qPrintable(fx.errors.join('\n')));
    QCOMPARE(grabber.screenChoices, (QList<ScreenChoice>{ScreenChoice::All, ScreenChoice::All,
                                                         ScreenChoice::UnderPointer}));
    QCOMPARE(grabber.grabs, 3);
}

QTEST_MAIN(TestScreenshot)
#include "tst_screenshot.moc"

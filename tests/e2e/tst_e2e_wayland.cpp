// The whole program on a headless Wayland desktop (scripts/with-wayland
// sway|kde|gnome), started as a user starts it: Qt picks its Wayland
// platform by itself, or runs on XWayland when told to. The test looks only
// at what is outside the program: the desktop's windows and its own capture
// of the screen (grim on sway, KWin's ScreenShot2 on KDE, the Screenshot
// portal on GNOME), the pictures written and what the program says.
#include "ProgramRun.h"
#include "ShotChecks.h"
#include "support/DesktopCapture.h"
#include "support/JpegDecode.h"
#include "support/MutterKeyboard.h"
#include "support/SessionBus.h"
#include "support/Sway.h"
#include "support/TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace {

const QString kMainTitle = QStringLiteral("青禾快照 Z2015.12");
const QString kErrorBoxTitle = QStringLiteral("Snapvane");
const QString kNoWay = QStringLiteral("snapvane: 截取屏幕失败: 此桌面上没有可用的截屏方式");
constexpr int kTimeout = 30000;
const QSize kOutput(1920, 1080);
// The pattern window, and the main window moved out of its way; the
// watermark stands at the top-left corner, clear of both.
const QRect kPattern(100, 200, 400, 300);
const QPoint kMainAt(900, 300);
const QRect kMark(0, 0, 320, 40);
// Pictures are compared with the screen square by square (JPEG blurs edges
// and shifts single pixels, not a square's mean colour).
constexpr int kSquare = 16;
constexpr int kTolerance = 12;

QList<Sway::View> ViewsOf(qint64 pid, const QString& name) {
    QList<Sway::View> found;
    for (const Sway::View& view : Sway::Views())
        if (view.pid == pid && view.name == name)
            found << view;
    return found;
}

// Each colour channel's mean over `square`.
std::array<int, 3> Mean(const QImage& image, const QRect& square) {
    std::array<qint64, 3> sum{};
    for (int y = square.top(); y <= square.bottom(); ++y)
        for (int x = square.left(); x <= square.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            sum[0] += qRed(p);
            sum[1] += qGreen(p);
            sum[2] += qBlue(p);
        }
    const qint64 n = qint64(square.width()) * square.height();
    return {int(sum[0] / n), int(sum[1] / n), int(sum[2] / n)};
}

bool Near(const std::array<int, 3>& a, const std::array<int, 3>& b) {
    for (std::size_t i = 0; i < 3; ++i)
        if (std::abs(a[i] - b[i]) > kTolerance)
            return false;
    return true;
}

// Where `picture` and `screen` differ, leaving out squares that touch
// `skip`; empty when they agree everywhere else.
QString Difference(const QImage& picture, const QImage& screen, const QList<QRect>& skip) {
    if (picture.size() != screen.size())
        return QStringLiteral("picture %1x%2, screen %3x%4")
            .arg(picture.width())
            .arg(picture.height())
            .arg(screen.width())
            .arg(screen.height());
    int compared = 0;
    for (int y = 0; y + kSquare <= picture.height(); y += kSquare)
        for (int x = 0; x + kSquare <= picture.width(); x += kSquare) {
            const QRect square(x, y, kSquare, kSquare);
            if (std::any_of(skip.begin(), skip.end(),
                            [&](const QRect& r) { return r.intersects(square); }))
                continue;
            ++compared;
            const auto a = Mean(picture, square);
            const auto b = Mean(screen, square);
            if (!Near(a, b))
                return QStringLiteral("at %1,%2 the picture shows %3,%4,%5, the screen %6,%7,%8")
                    .arg(x)
                    .arg(y)
                    .arg(a[0])
                    .arg(a[1])
                    .arg(a[2])
                    .arg(b[0])
                    .arg(b[1])
                    .arg(b[2]);
        }
    // Most of the screen must have been looked at.
    if (compared < (picture.width() / kSquare) * (picture.height() / kSquare) / 2)
        return QStringLiteral("only %1 squares compared").arg(compared);
    return {};
}

// The pattern's four colours, each in the middle of its quarter.
QString PatternProblem(const QImage& picture, QPoint origin = kPattern.topLeft()) {
    const int w = kPattern.width() / 2;
    const int h = kPattern.height() / 2;
    const struct {
        QPoint centre;
        std::array<int, 3> rgb;
    } quarters[] = {{{w / 2, h / 2}, {255, 0, 0}},
                    {{w + w / 2, h / 2}, {0, 255, 0}},
                    {{w / 2, h + h / 2}, {0, 0, 255}},
                    {{w + w / 2, h + h / 2}, {255, 255, 255}}};
    for (const auto& q : quarters) {
        const QRect square(origin + q.centre - QPoint(kSquare, kSquare),
                           QSize(2 * kSquare, 2 * kSquare));
        const auto seen = Mean(picture, square);
        if (!Near(seen, q.rgb))
            return QStringLiteral("pattern at %1,%2 is %3,%4,%5")
                .arg(square.x())
                .arg(square.y())
                .arg(seen[0])
                .arg(seen[1])
                .arg(seen[2]);
    }
    return {};
}

int Count(const QString& text, const QString& what) {
    return int(text.count(what));
}

bool OnDesktop(const char* name) {
    return qEnvironmentVariable("XDG_CURRENT_DESKTOP")
        .split(QLatin1Char(':'))
        .contains(QLatin1String(name));
}

// The screen as the desktop captures it itself; null (with a warning) when
// it would not.
QImage DesktopScreen() {
    QString error;
    QImage screen;
    if (OnDesktop("sway"))
        screen = Sway::Grim();
    else if (OnDesktop("KDE"))
        screen = DesktopCapture::KWin(&error);
    else
        screen = DesktopCapture::Portal(&error);
    if (screen.isNull())
        qWarning() << "the desktop's capture failed:" << error;
    return screen;
}

// Where the pattern window shows on `screen`, found by its red quarter;
// empty when it does not show whole.
QRect FindPattern(const QImage& screen) {
    QRect red;
    for (int y = 0; y < screen.height(); y += 2)
        for (int x = 0; x < screen.width(); x += 2)
            if (screen.pixel(x, y) == qRgb(255, 0, 0))
                red |= QRect(x, y, 1, 1);
    const QSize quarter(kPattern.width() / 2, kPattern.height() / 2);
    if (std::abs(red.width() - quarter.width()) > 2 ||
        std::abs(red.height() - quarter.height()) > 2)
        return {};
    const QRect found(red.topLeft(), kPattern.size());
    return screen.rect().contains(found) && PatternProblem(screen, found.topLeft()).isEmpty()
               ? found
               : QRect();
}

// A desktop entry in the session's applications folder, which KWin reads
// at once.
QString EntryPath(const QString& name) {
    return QDir::homePath() + QStringLiteral("/.local/share/applications/") + name +
           QStringLiteral(".desktop");
}

bool WriteEntry(const QString& name, const QString& executable) {
    return QDir().mkpath(QFileInfo(EntryPath(name)).absolutePath()) &&
           WriteAll(EntryPath(name),
                    DesktopCapture::KWinEntry(QFileInfo(executable).canonicalFilePath()));
}

// Empty when `picture` (a "day/name" under the program's folder) is a
// photograph of the screen: the pattern at `patternAt`, everything outside
// `skip` as on one of `screens` (the desktop's captures around it), and the
// watermark at the top only.
QString PictureProblem(const ProgramRun& run, const QString& picture, QPoint patternAt,
                       const QList<QImage>& screens, const QList<QRect>& skip) {
    const DecodedJpeg decoded = DecodeJpeg(ReadAll(run.ShotsDir() + QLatin1Char('/') + picture));
    if (!decoded.Fault().isEmpty())
        return decoded.Fault();
    if (decoded.image.size() != kOutput)
        return QStringLiteral("%1x%2").arg(decoded.image.width()).arg(decoded.image.height());
    if (!ShotTime(picture.section(QLatin1Char('/'), 1)).isValid())
        return QStringLiteral("not named by its time");
    const QString pattern = PatternProblem(decoded.image, patternAt);
    if (!pattern.isEmpty())
        return pattern;
    QStringList differences;
    for (const QImage& screen : screens) {
        const QString difference = Difference(decoded.image, screen, skip);
        if (difference.isEmpty()) {
            differences.clear();
            break;
        }
        differences << difference;
    }
    if (!differences.isEmpty())
        return differences.join(QLatin1String("; "));
    const int red = RedPixels(decoded.image, kMark);
    if (red <= 40)
        return QStringLiteral("watermark: %1 red pixels").arg(red);
    if (RedPixels(decoded.image, kMark.translated(0, kOutput.height() - 60)) != 0)
        return QStringLiteral("watermark at the bottom");
    return {};
}

} // namespace

class TestEndToEndWayland : public QObject {
    Q_OBJECT

    QProcess m_pattern;

    // Starts the program, waits for its main window and moves it to a known
    // place out of the pattern's way; the window as sway then shows it.
    std::optional<Sway::View> StartAndPlace(ProgramRun& run) {
        if (!run.Start())
            return std::nullopt;
        if (!QTest::qWaitFor(
                [&] {
                    const auto views = ViewsOf(run.Pid(), kMainTitle);
                    return !views.isEmpty() && views[0].visible;
                },
                kTimeout))
            return std::nullopt;
        const QString criteria =
            QStringLiteral("[pid=%1 title=\"^%2$\"] ").arg(run.Pid()).arg(kMainTitle);
        if (!Sway::Run(criteria + QStringLiteral("floating enable, move absolute position %1 %2")
                                      .arg(kMainAt.x())
                                      .arg(kMainAt.y())))
            return std::nullopt;
        std::optional<Sway::View> placed;
        (void)QTest::qWaitFor(
            [&] {
                const auto views = ViewsOf(run.Pid(), kMainTitle);
                // The title bar sits above the window's own rectangle.
                if (!views.isEmpty() && views[0].rect.x() == kMainAt.x() &&
                    views[0].rect.y() >= kMainAt.y() && views[0].rect.y() < kMainAt.y() + 60)
                    placed = views[0];
                return placed.has_value();
            },
            kTimeout);
        return placed;
    }

    // As a user starts it, a picture every 2 s.
    static bool StartEveryTwoSeconds(ProgramRun& run) {
        if (!run.Ready())
            return false;
        run.RemoveEnvironment(QStringLiteral("QT_QPA_PLATFORM"));
        run.WriteConfig({QStringLiteral("RootSavePath=") + run.ShotsDir() + QLatin1Char('/'),
                         QStringLiteral("Interval=2"), QStringLiteral("SysAutorun=False")});
        return run.Start();
    }

    // Closes the main window as the desktop does and waits for the end.
    static bool CloseAndWait(ProgramRun& run) {
        return Sway::Run(
                   QStringLiteral("[pid=%1 title=\"^%2$\"] kill").arg(run.Pid()).arg(kMainTitle)) &&
               run.WaitForExit(kTimeout) && run.ExitedNormally() && run.ExitCode() == 0;
    }

private slots:
    void initTestCase() {
        if (OnDesktop("sway")) {
            QVERIFY2(Sway::StartWindow(m_pattern, QStringLiteral(SNAPVANE_PATTERN_WINDOW),
                                       QStringLiteral("snapvane-pattern"), kPattern),
                     "the pattern window did not appear in place");
            // It takes its size and paints in its own time.
            QTRY_VERIFY_WITH_TIMEOUT(PatternProblem(Sway::Grim()).isEmpty(), kTimeout);
            return;
        }
        if (!OnDesktop("KDE") && !OnDesktop("GNOME"))
            QSKIP("needs a headless desktop: scripts/with-wayland sway|kde|gnome ...");
        const QString noCapture = DesktopCapture::KWinWithoutCapture();
        if (!noCapture.isEmpty())
            QSKIP(qPrintable(noCapture));
        // Any capture of the test's own would answer the desktop's question.
        if (qEnvironmentVariableIsSet("SNAPVANE_EXPECT_QUESTION"))
            return;
        // KWin serves its capture to this test through a desktop entry.
        if (OnDesktop("KDE"))
            QVERIFY(WriteEntry(QStringLiteral("snapvane-e2e-test"),
                               QCoreApplication::applicationFilePath()));
        // The desktop places the window where it likes; it is found on the
        // desktop's capture.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        m_pattern.setProcessEnvironment(env);
        m_pattern.setProcessChannelMode(QProcess::ForwardedChannels);
        m_pattern.start(QStringLiteral(SNAPVANE_PATTERN_WINDOW), {});
        QVERIFY(m_pattern.waitForStarted(kTimeout));
        QTRY_VERIFY_WITH_TIMEOUT(!FindPattern(DesktopScreen()).isEmpty(), kTimeout);
    }
    void cleanupTestCase() {
        m_pattern.kill();
        m_pattern.waitForFinished();
        QFile::remove(EntryPath(QStringLiteral("snapvane-e2e-test")));
    }
    void cleanup() { QFile::remove(EntryPath(QStringLiteral("snapvane-e2e-program"))); }

    void picturesMatchTheDesktopsCapture_data() {
        QTest::addColumn<bool>("installed");
        if (OnDesktop("KDE")) {
            // Run from a build folder: the portal. Installed (its desktop
            // entry names it): KWin's ScreenShot2.
            QTest::newRow("KDE, from the build") << false;
            QTest::newRow("KDE, installed") << true;
        } else if (OnDesktop("GNOME")) {
            QTest::newRow("GNOME") << false;
        }
    }
    void picturesMatchTheDesktopsCapture() {
        if (OnDesktop("sway"))
            QSKIP("sway: scheduledPicturesShowTheScreen");
        QFETCH(bool, installed);
        ProgramRun run(QStringLiteral(SNAPVANE_EXE));
        QVERIFY(run.Ready());
        // As a user starts it: no Qt settings of ours, Qt picks Wayland. The
        // desktop's capture leaves the pointer out, so do the pictures.
        run.RemoveEnvironment(QStringLiteral("QT_QPA_PLATFORM"));
        run.WriteConfig({QStringLiteral("RootSavePath=") + run.ShotsDir() + QLatin1Char('/'),
                         QStringLiteral("Interval=2"), QStringLiteral("SysAutorun=False"),
                         QStringLiteral("IncludeCur=False")});
        if (installed)
            QVERIFY(WriteEntry(QStringLiteral("snapvane-e2e-program"), run.ExePath()));
        QVERIFY(run.Start());
        QTRY_VERIFY2_WITH_TIMEOUT(!run.Pictures().isEmpty(), qPrintable(run.Stderr()), kTimeout);

        // The main window's clock changes every second, and neither desktop
        // lets a test place or find the window: it is hidden, as
        // `snapvane --toggle` does, and the scene is the pattern window on
        // the desktop's background. Two captures more than a second apart
        // that agree show that the window is gone and nothing else moves.
        QString toggleErrors;
        QCOMPARE(run.RunAgain({QStringLiteral("--toggle")}, &toggleErrors), 0);
        // GNOME serves one screenshot at a time: each capture of the test is
        // taken right after one of the program's pictures is written, well
        // before its next (two seconds apart).
        const auto captureBetweenShots = [&run] {
            const auto written = run.Pictures().size();
            if (!QTest::qWaitFor([&] { return run.Pictures().size() > written; }, kTimeout))
                return QImage();
            return DesktopScreen();
        };
        QImage before;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         const QImage first = captureBetweenShots();
                         before = captureBetweenShots();
                         return !first.isNull() && first == before;
                     },
                     kTimeout * 2),
                 "the screen does not keep still");
        QCOMPARE(before.size(), kOutput);
        const QRect pattern = FindPattern(before);
        QVERIFY(!pattern.isEmpty());
        // The watermark must stand out against what is under it.
        const QRect markArea = kMark.adjusted(0, 0, 160, 40);
        QVERIFY2(!kMark.intersects(pattern),
                 qPrintable(QStringLiteral("pattern at %1,%2").arg(pattern.x()).arg(pattern.y())));
        QCOMPARE(RedPixels(before, kMark), 0);

        // JPEG smears chroma a few pixels across the pattern's sharp inner
        // edges (red against green); its quarters are checked on their own.
        const QPoint centre = pattern.topLeft() + QPoint(kPattern.width(), kPattern.height()) / 2;
        const QList<QRect> skip{markArea, QRect(centre.x() - 2, pattern.top(), 4, pattern.height()),
                                QRect(pattern.left(), centre.y() - 2, pattern.width(), 4)};

        const int from = int(run.Pictures().size());
        QTRY_VERIFY_WITH_TIMEOUT(run.Pictures().size() >= from + 3, kTimeout);
        const QImage after = captureBetweenShots();
        QCOMPARE(after.size(), kOutput);
        const QString errors = run.Stderr();
        QVERIFY2(!errors.contains(QStringLiteral("snapvane: ")), qPrintable(errors.right(2000)));

        // Each picture shows the screen as the desktop's capture just before
        // or just after it (a clock in the desktop's own panel may turn).
        for (const QString& picture : run.Pictures().mid(from)) {
            const QString problem =
                PictureProblem(run, picture, pattern.topLeft(), {before, after}, skip);
            QVERIFY2(problem.isEmpty(), qPrintable(picture + QLatin1String(": ") + problem));
        }
    }

    void scheduledPicturesShowTheScreen_data() {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("shell");
        // As a user starts it: no Qt settings of ours, Qt picks Wayland.
        QTest::newRow("wayland") << QString() << QStringLiteral("xdg_shell");
        // On XWayland the screen is still read the Wayland way, never black.
        QTest::newRow("xwayland") << QStringLiteral("xcb") << QStringLiteral("xwayland");
    }
    void scheduledPicturesShowTheScreen() {
        if (!OnDesktop("sway"))
            QSKIP("on sway, where the test places the windows");
        QFETCH(QString, platform);
        QFETCH(QString, shell);
        ProgramRun run(QStringLiteral(SNAPVANE_EXE));
        QVERIFY(run.Ready());
        if (platform.isEmpty())
            run.RemoveEnvironment(QStringLiteral("QT_QPA_PLATFORM"));
        else
            run.SetEnvironment(QStringLiteral("QT_QPA_PLATFORM"), platform);
        // The Wayland requests on stderr: the pointer is asked of sway.
        run.SetEnvironment(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("client"));
        run.WriteConfig({QStringLiteral("RootSavePath=") + run.ShotsDir() + QLatin1Char('/'),
                         QStringLiteral("Interval=1"), QStringLiteral("SysAutorun=False"),
                         QStringLiteral("IncludeCur=True")});
        const auto main = StartAndPlace(run);
        QVERIFY2(main, qPrintable(run.Stderr().right(2000)));
        QCOMPARE(main->shell, shell);
        // Pictures taken once the window stands where it stays.
        const int before = int(run.Pictures().size());
        QTRY_VERIFY_WITH_TIMEOUT(run.Pictures().size() >= before + 3, kTimeout);
        const QImage screen = Sway::Grim();
        QCOMPARE(screen.size(), kOutput);
        QVERIFY(CloseAndWait(run));

        const QString errors = run.Stderr();
        QVERIFY2(!errors.contains(QStringLiteral("snapvane: ")), qPrintable(errors.right(2000)));
        static const QRegularExpression pointerAsked(
            // libwayland 1.21 writes object ids as @N, 1.23 as #N.
            QStringLiteral(R"(capture_output\(new id zwlr_screencopy_frame_v1[@#]\d+, 1, )"));
        QVERIFY(errors.contains(pointerAsked));

        // The main window changes every second (its clock): left out, with
        // its frame and shadow; the watermark is only in the pictures.
        const QList<QRect> skip{main->rect.adjusted(-8, -40, 8, 8), kMark.adjusted(0, 0, 160, 40)};
        for (const QString& picture : run.Pictures().mid(before)) {
            const QString problem =
                PictureProblem(run, picture, kPattern.topLeft(), {screen}, skip);
            QVERIFY2(problem.isEmpty(), qPrintable(picture + QLatin1String(": ") + problem));
        }
    }

    // GNOME asks the user before a program's first screenshot. While the
    // question is open no tick asks a second one and none waits for the
    // answer; once the user allows, pictures follow at once, each named for
    // the moment its screen was read, none for the ticks that came before.
    void permissionGivenLate() {
        if (!qEnvironmentVariableIsSet("SNAPVANE_EXPECT_QUESTION"))
            QSKIP("only where the desktop asks the user first");
        ProgramRun run(QStringLiteral(SNAPVANE_EXE));
        QVERIFY(StartEveryTwoSeconds(run));
        // Ticks while the question waits for the user (the portal itself
        // gives up on it after 25 s): no picture, no second question, nothing
        // to tell yet.
        QTest::qWait(14000);
        QVERIFY(run.Pictures().isEmpty());
        QVERIFY2(!run.Stderr().contains(QStringLiteral("snapvane: ")), qPrintable(run.Stderr()));

        // "Allow" is the question's second button.
        MutterKeyboard keyboard;
        QVERIFY(keyboard.Start());
        constexpr unsigned kTab = 15, kReturn = 28;
        const QDateTime answered = QDateTime::currentDateTime();
        QVERIFY(keyboard.Press({kTab}));
        QVERIFY(keyboard.Press({kReturn}));
        QTRY_VERIFY2_WITH_TIMEOUT(run.Pictures().size() >= 3, qPrintable(run.Stderr()), kTimeout);
        const QDateTime ended = QDateTime::currentDateTime();
        run.Kill();

        // A scheduled picture is named for its tick and kept only when its
        // screen was read within the portal's accuracy (2 s) of it.
        const QStringList pictures = run.Pictures();
        QVERIFY2(pictures.size() <= answered.secsTo(ended) / 2 + 2, qPrintable(pictures.join(' ')));
        for (const QString& picture : pictures) {
            const QDateTime named = QDateTime::fromString(
                picture.chopped(4), QStringLiteral("yyyy-MM-dd/HH\uFF1Amm\uFF1Ass"));
            QVERIFY2(named.isValid(), qPrintable(picture));
            const QDateTime written =
                QFileInfo(run.ShotsDir() + QLatin1Char('/') + picture).lastModified();
            QVERIFY2(named.secsTo(answered) <= 3, qPrintable(picture));
            QVERIFY2(named.secsTo(written) <= 4,
                     qPrintable(picture + QLatin1String(" written at ") +
                                written.toString(QStringLiteral("HH:mm:ss.zzz"))));
        }
    }

    // Nobody answers: the portal stops waiting after 25 s (GNOME 43's then
    // never answers that request, GNOME 48's answers it with a failure), the
    // question stays on the screen, and the shell shows no second one while
    // it is up. The program says so once and asks no new question on its own;
    // once the user has closed the old question, a shot they ask for poses
    // a new one, and once allowed the schedule goes on.
    void questionAskedAgainByTheUser() {
        if (!qEnvironmentVariableIsSet("SNAPVANE_EXPECT_QUESTION"))
            QSKIP("only where the desktop asks the user first");
        ProgramRun run(QStringLiteral(SNAPVANE_EXE));
        QVERIFY(StartEveryTwoSeconds(run));
        const QString hint = QStringLiteral("Allow Applications to Take Screenshots?");
        QTRY_VERIFY_WITH_TIMEOUT(run.Stderr().contains(hint), 60000);
        QTest::qWait(6000);
        QCOMPARE(Count(run.Stderr(), QStringLiteral("snapvane: ")), 1);
        QVERIFY(run.Pictures().isEmpty());

        MutterKeyboard keyboard;
        QVERIFY(keyboard.Start());
        constexpr unsigned kTab = 15, kReturn = 28;
        // The old question goes; its answer reaches no one.
        QVERIFY(keyboard.Press({kTab}));
        QVERIFY(keyboard.Press({kReturn}));
        QTest::qWait(2000);
        QVERIFY(run.Pictures().isEmpty());
        QString errors;
        QCOMPARE(run.RunAgain({QStringLiteral("--shot")}, &errors), 0);
        QTest::qWait(3000);
        const QDateTime answered = QDateTime::currentDateTime();
        QVERIFY(keyboard.Press({kTab}));
        QVERIFY(keyboard.Press({kReturn}));
        QTRY_VERIFY2_WITH_TIMEOUT(run.Pictures().size() >= 3, qPrintable(run.Stderr()), kTimeout);
        run.Kill();
        for (const QString& picture : run.Pictures()) {
            const QDateTime named = QDateTime::fromString(
                picture.chopped(4), QStringLiteral("yyyy-MM-dd/HH\uFF1Amm\uFF1Ass"));
            QVERIFY2(named.isValid() && named.secsTo(answered) <= 4, qPrintable(picture));
        }
    }

    void impossibleCaptureToldOnce() {
        if (!OnDesktop("sway"))
            QSKIP("on sway, where the test finds the error box");
        // No compositor to read from (Qt on XWayland, a Wayland display that
        // is not there) and a bus where neither KWin nor a portal answers.
        SessionBus bus(SessionBus::Activation::None);
        QVERIFY2(bus.Ok(), bus.Error().constData());
        ProgramRun run(QStringLiteral(SNAPVANE_EXE));
        QVERIFY(run.Ready());
        run.SetEnvironment(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        run.SetEnvironment(QStringLiteral("WAYLAND_DISPLAY"),
                           QStringLiteral("snapvane-no-such-display"));
        run.WriteConfig({QStringLiteral("RootSavePath=") + run.ShotsDir() + QLatin1Char('/'),
                         QStringLiteral("Interval=1"), QStringLiteral("SysAutorun=False")});
        const auto main = StartAndPlace(run);
        QVERIFY2(main, qPrintable(run.Stderr()));

        // One box, over the window that is up.
        QTRY_VERIFY_WITH_TIMEOUT(!ViewsOf(run.Pid(), kErrorBoxTitle).isEmpty(), kTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(Count(run.Stderr(), QStringLiteral("snapvane: ")), 1, kTimeout);
        QVERIFY2(run.Stderr().contains(kNoWay), qPrintable(run.Stderr()));
        // Closed by the user; the schedule goes on and says nothing more.
        QVERIFY(Sway::Run(
            QStringLiteral("[pid=%1 title=\"^%2$\"] kill").arg(run.Pid()).arg(kErrorBoxTitle)));
        QTRY_VERIFY_WITH_TIMEOUT(ViewsOf(run.Pid(), kErrorBoxTitle).isEmpty(), kTimeout);
        QTest::qWait(4000);
        QVERIFY(ViewsOf(run.Pid(), kErrorBoxTitle).isEmpty());
        QCOMPARE(Count(run.Stderr(), QStringLiteral("snapvane: ")), 1);
        QVERIFY(run.Pictures().isEmpty());
        QVERIFY(CloseAndWait(run));
    }
};

QTEST_GUILESS_MAIN(TestEndToEndWayland)
#include "tst_e2e_wayland.moc"

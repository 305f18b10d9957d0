#include "support/PrivacyDesktop.h"

#include "app/ufrmMain.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QtTest>

namespace {

const QString kPaused = QStringLiteral("—");

QString CountdownText(TfrmMain& w) {
    return Control<QLabel>(w, "lblInterval")->text();
}

} // namespace

std::unique_ptr<TfrmMain> PrivacyDesktop::MakeWindow(Platform platform, const QStringList& more) {
    // The fixture before goes first: it takes its settings file and clock
    // back when it goes.
    m_fx.reset();
    m_fx = std::make_unique<WindowFixture>();
    m_fx->WriteConfig(
        more + QStringList{QStringLiteral("RootSavePath=") + m_fx->Dir(),
                           QStringLiteral("AutoCapture=True"), QStringLiteral("Interval=2"),
                           QStringLiteral("SysAutorun=False"), QStringLiteral("IncludeCur=False")});
    // The desktop's hotkeys are not at issue: where it has no hotkey
    // service (sway's, GNOME's portals) the window says so a moment after
    // its start, over whatever a test reads in the status bar.
    platform.hotkeys = std::make_unique<FakeHotkeys>();
    return std::make_unique<TfrmMain>(std::move(platform), std::make_unique<FakeDialogs>());
}

void PrivacyDesktop::Interval(TfrmMain& w) {
    for (int i = 0; i < 2; ++i) {
        m_fx->now = m_fx->now.addSecs(1);
        w.Guard([&] { w.tmrIntervalTimer(); });
    }
    if (!m_fx->errors.isEmpty())
        qWarning() << m_fx->errors;
}

int PrivacyDesktop::PicturesWritten(TfrmMain& w) {
    if (!QTest::qWaitFor([&] { return w.Shots().Idle(); }, 10000))
        return -1;
    return PicturesUnder(m_fx->Dir());
}

bool PrivacyDesktop::PictureComes(TfrmMain& w, int expected) {
    // The window hears of the new window in front from its own watch, which
    // may learn it a moment after the test's: no picture until then, one at
    // the first tick after.
    QElapsedTimer waited;
    waited.start();
    int written = 0;
    do {
        Interval(w);
        written = PicturesWritten(w);
    } while (written < expected && waited.elapsed() < 5000);
    if (written != expected)
        qWarning() << written << "pictures, not" << expected;
    return written == expected;
}

bool PrivacyDesktop::InFront(FrontWindow& window, const QString& title) {
    window.setTitle(title);
    window.setGeometry(100, 100, 300, 200);
    window.show();
    window.requestActivate();
    const std::unique_ptr<FocusedWindow> focus = CreatePlatform().focus;
    return QTest::qWaitFor([&] { return focus->Current().window.title == title; }, 5000);
}

void PrivacyDesktop::ListedWindowInFront() {
    auto w = MakeWindow(makePlatform(), {QStringLiteral("ExcludeWindows=password|隐私浏览")});
    FrontWindow window;
    QVERIFY(InFront(window, QStringLiteral("Vault - Password Manager")));
    Interval(*w);
    QCOMPARE(PicturesWritten(*w), 0);
    QVERIFY2(w->Message().contains(QStringLiteral("password")), qPrintable(w->Message()));
    // The user's shot is refused, with a message.
    w->Guard([&] { w->ShotCommand(); });
    QCOMPARE(PicturesWritten(*w), 0);
    QCOMPARE(m_fx->errors.size(), 1);

    QVERIFY(InFront(window, QStringLiteral("Notes")));
    QVERIFY(PictureComes(*w, 1));

    // Listed again, then another window comes in front of it.
    QVERIFY(InFront(window, QStringLiteral("隐私浏览")));
    Interval(*w);
    QCOMPARE(PicturesWritten(*w), 1);
    FrontWindow other;
    QVERIFY(InFront(other, QStringLiteral("Editor")));
    QVERIFY(PictureComes(*w, 2));
}

void PrivacyDesktop::TitleChangedDuringTheGrab() {
    FrontWindow window;
    QVERIFY(InFront(window, QStringLiteral("Notes")));
    Platform desktop = makePlatform();
    bool retitle = true;
    desktop.grabber = std::make_unique<GrabberBetween>(std::move(desktop.grabber), [&] {
        if (retitle)
            QVERIFY(InFront(window, QStringLiteral("新标签页 - 隐私浏览")));
    });
    auto w = MakeWindow(std::move(desktop), {QStringLiteral("ExcludeWindows=隐私浏览")});
    Interval(*w);
    QCOMPARE(PicturesWritten(*w), 0);
    QVERIFY2(w->Message().contains(QStringLiteral("隐私浏览")), qPrintable(w->Message()));

    retitle = false;
    QVERIFY(InFront(window, QStringLiteral("Notes")));
    Interval(*w);
    QVERIFY2(PicturesWritten(*w) == 1, qPrintable(w->Message()));
}

void PrivacyDesktop::LockPausesTheSchedule(const std::function<bool(TfrmMain&, bool)>& lock) {
    auto w = MakeWindow(makePlatform(), {QStringLiteral("PauseWhenLocked=True")});
    Interval(*w);
    QCOMPARE(PicturesWritten(*w), 1);

    QVERIFY(lock(*w, true));
    for (int i = 0; i < 3; ++i)
        Interval(*w);
    QCOMPARE(PicturesWritten(*w), 1);
    QCOMPARE(w->Message(), QStringLiteral("已锁屏，暂停截屏"));
    QCOMPARE(CountdownText(*w), kPaused);

    QVERIFY(lock(*w, false));
    QTRY_VERIFY_WITH_TIMEOUT(CountdownText(*w) != kPaused, 10000);
    Interval(*w);
    QCOMPARE(PicturesWritten(*w), 2);
    QVERIFY2(m_fx->errors.isEmpty(), qPrintable(m_fx->errors.join('\n')));
}

void PrivacyDesktop::IdleOnTheDesktop(const std::function<bool()>& pressKey) {
    Platform desktop = makePlatform();
    desktop.session = std::make_unique<SecondsForMinutes>(std::move(desktop.session));
    auto w = MakeWindow(std::move(desktop), {QStringLiteral("PauseIdleMinutes=3")});
    // The window's own timer goes on meanwhile, and shoots until the pause.
    QTRY_COMPARE_WITH_TIMEOUT(CountdownText(*w), kPaused, 15000);
    const int before = PicturesWritten(*w);
    Interval(*w);
    Interval(*w);
    // Only idle is on, so the pause is idle's. (Its words are not read here:
    // a desktop that is idle already pauses the window before its start has
    // said everything, and the pause is told only once.)
    QCOMPARE(PicturesWritten(*w), before);

    QVERIFY(pressKey());
    QTRY_VERIFY_WITH_TIMEOUT(CountdownText(*w) != kPaused, 10000);
    Interval(*w);
    QCOMPARE(PicturesWritten(*w), before + 1);
    QVERIFY2(m_fx->errors.isEmpty(), qPrintable(m_fx->errors.join('\n')));
}

#include "support/PrivacyDesktop.h"

#include "app/ufrmMain.h"

#include <QtTest>

std::unique_ptr<TfrmMain> PrivacyDesktop::MakeWindow(Platform platform, const QStringList& more) {
    // The fixture before goes first: it takes its settings file and clock
    // back when it goes.
    m_fx.reset();
    m_fx = std::make_unique<WindowFixture>();
    m_fx->WriteConfig(
        more + QStringList{QStringLiteral("RootSavePath=") + m_fx->Dir(),
                           QStringLiteral("AutoCapture=True"), QStringLiteral("Interval=2"),
                           QStringLiteral("SysAutorun=False"), QStringLiteral("IncludeCur=False")});
    auto w = std::make_unique<TfrmMain>(std::move(platform), std::make_unique<FakeDialogs>());
    // GNOME has no portal for the hotkeys, and the window says so a moment
    // after it starts: heard first, it does not cover what a test reads in
    // the status bar.
    if (qEnvironmentVariable("XDG_CURRENT_DESKTOP") == QLatin1String("GNOME") &&
        !QTest::qWaitFor([&] { return w->Message().contains(QStringLiteral("Ctrl+F4")); }, 10000))
        qWarning() << "GNOME's hotkey message did not come";
    return w;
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

bool PrivacyDesktop::InFront(FrontWindow& window, const QString& title) {
    window.setTitle(title);
    window.setGeometry(100, 100, 300, 200);
    window.show();
    window.requestActivate();
    const std::unique_ptr<FocusedWindow> focus = CreatePlatform().focus;
    return QTest::qWaitFor([&] { return focus->Current().window.title == title; }, 5000);
}

void PrivacyDesktop::ListedWindowInFront() {
    auto w = MakeWindow(CreatePlatform(), {QStringLiteral("ExcludeWindows=password|隐私浏览")});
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
    Interval(*w);
    QCOMPARE(PicturesWritten(*w), 1);

    // Listed again, then another window comes in front of it.
    QVERIFY(InFront(window, QStringLiteral("隐私浏览")));
    Interval(*w);
    QCOMPARE(PicturesWritten(*w), 1);
    FrontWindow other;
    QVERIFY(InFront(other, QStringLiteral("Editor")));
    Interval(*w);
    QCOMPARE(PicturesWritten(*w), 2);
}

void PrivacyDesktop::TitleChangedDuringTheGrab() {
    FrontWindow window;
    QVERIFY(InFront(window, QStringLiteral("Notes")));
    Platform platform = CreatePlatform();
    bool retitle = true;
    platform.grabber = std::make_unique<GrabberBetween>(std::move(platform.grabber), [&] {
        if (retitle)
            QVERIFY(InFront(window, QStringLiteral("新标签页 - 隐私浏览")));
    });
    auto w = MakeWindow(std::move(platform), {QStringLiteral("ExcludeWindows=隐私浏览")});
    Interval(*w);
    QCOMPARE(PicturesWritten(*w), 0);
    QVERIFY2(w->Message().contains(QStringLiteral("隐私浏览")), qPrintable(w->Message()));

    retitle = false;
    QVERIFY(InFront(window, QStringLiteral("Notes")));
    Interval(*w);
    QVERIFY2(PicturesWritten(*w) == 1, qPrintable(w->Message()));
}

// The privacy options' decisions before and after a grab, on fakes of the
// session and of the window in front.
#include "app/PrivacyGuard.h"
#include "support/FakeSessionState.h"

#include <QSignalSpy>
#include <QtTest>

using Pause = PrivacyGuard::Pause;
Q_DECLARE_METATYPE(PrivacyGuard::Pause)
Q_DECLARE_METATYPE(FocusAnswer)

namespace {

PrivacyGuard::Options Opts(bool lock, int idleMinutes, const QString& list = {}) {
    return {lock, idleMinutes, WindowExclusions::FromSetting(list)};
}

FocusAnswer Front(const QString& title, const QString& program = QStringLiteral("app")) {
    return FocusAnswer::Window({title, {program}});
}

QList<Pause> Told(const QSignalSpy& spy) {
    QList<Pause> out;
    for (const QList<QVariant>& args : spy)
        out.append(args.at(0).value<Pause>());
    return out;
}

} // namespace

class TestPrivacyGuard : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qRegisterMetaType<PrivacyGuard::Pause>(); }

    void pauses_data();
    void pauses();
    void lockFoundBeforeTheGrabWithoutItsSignal();
    void pauseBeginsAndEndsAsTheSessionTells();
    void optionsStartAndStopTheWatches();
    void frontWindow_data();
    void frontWindow();
    void scheduledSkipIsToldOnce();
    void frontChangedDuringTheRead();
    void lockDuringTheReadDropsAScheduledPicture();
    void noDesktopObjects();
};

void TestPrivacyGuard::pauses_data() {
    QTest::addColumn<bool>("lockOption");
    QTest::addColumn<int>("idleMinutes");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("idle");
    QTest::addColumn<Pause>("pause");

    QTest::newRow("options off, locked and idle") << false << 0 << true << true << Pause::None;
    QTest::newRow("lock option, unlocked") << true << 0 << false << false << Pause::None;
    QTest::newRow("lock option, locked") << true << 0 << true << false << Pause::Locked;
    QTest::newRow("lock option, idle only") << true << 0 << false << true << Pause::None;
    QTest::newRow("idle option, idle") << false << 5 << false << true << Pause::Idle;
    QTest::newRow("idle option, locked only") << false << 5 << true << false << Pause::None;
    QTest::newRow("both, both") << true << 5 << true << true << Pause::Locked;
}

void TestPrivacyGuard::pauses() {
    QFETCH(bool, lockOption);
    QFETCH(int, idleMinutes);
    QFETCH(bool, locked);
    QFETCH(bool, idle);
    QFETCH(Pause, pause);

    FakeSessionState session;
    FakeFocusedWindow focus;
    PrivacyGuard guard(&session, &focus);
    guard.SetOptions(Opts(lockOption, idleMinutes));
    session.SetLocked(locked);
    session.SetIdle(idle);

    const PrivacyGuard::Verdict scheduled = guard.BeforeScheduledGrab();
    QCOMPARE(guard.Paused(), pause);
    QCOMPARE(scheduled.take, pause == Pause::None);
    // The pause itself is told by its signal, not again with every tick.
    QVERIFY(scheduled.message.isEmpty());
    // The user is at the desk when asking: no pause refuses that shot.
    QVERIFY(guard.BeforeUserShot().take);
    QVERIFY(guard.AfterGrab(false).take);
    if (!lockOption)
        QCOMPARE(session.lockQueries, 0);
}

void TestPrivacyGuard::lockFoundBeforeTheGrabWithoutItsSignal() {
    // A lock whose signal has not come yet (or never comes) is still found:
    // the grab's own question to the session decides.
    FakeSessionState session;
    PrivacyGuard guard(&session, nullptr);
    session.SetLocked(true); // not watched: no signal
    guard.SetOptions(Opts(true, 0));
    QCOMPARE(guard.Paused(), Pause::None);
    QSignalSpy spy(&guard, &PrivacyGuard::PauseChanged);

    QVERIFY(!guard.BeforeScheduledGrab().take);
    QCOMPARE(Told(spy), QList<Pause>{Pause::Locked});
    QCOMPARE(session.lockQueries, 1);

    // And an unlock is found by the next tick's question alike.
    session.WatchLock(false);
    session.SetLocked(false);
    QVERIFY(guard.BeforeScheduledGrab().take);
    QCOMPARE(Told(spy), (QList<Pause>{Pause::Locked, Pause::None}));
}

void TestPrivacyGuard::pauseBeginsAndEndsAsTheSessionTells() {
    FakeSessionState session;
    PrivacyGuard guard(&session, nullptr);
    guard.SetOptions(Opts(true, 10));
    QSignalSpy spy(&guard, &PrivacyGuard::PauseChanged);

    session.SetIdle(true);
    session.SetLocked(true);
    // Unlocked but still nobody there: the idle pause goes on.
    session.SetLocked(false);
    session.SetIdle(false);
    QCOMPARE(Told(spy), (QList<Pause>{Pause::Idle, Pause::Locked, Pause::Idle, Pause::None}));
    QCOMPARE(PrivacyGuard::PauseMessage(Pause::Locked), QStringLiteral("已锁屏，暂停截屏"));
    QCOMPARE(PrivacyGuard::PauseMessage(Pause::Idle), QStringLiteral("无人操作，暂停截屏"));
    QVERIFY(PrivacyGuard::PauseMessage(Pause::None).isEmpty());

    // Back at the desk: the next tick shoots, and only the one tick.
    QVERIFY(guard.BeforeScheduledGrab().take);
}

void TestPrivacyGuard::optionsStartAndStopTheWatches() {
    FakeSessionState session;
    PrivacyGuard guard(&session, nullptr);
    QVERIFY(!session.WatchingLock());
    QCOMPARE(session.IdleThreshold(), qint64(0));

    guard.SetOptions(Opts(true, 3));
    QVERIFY(session.WatchingLock());
    QCOMPARE(session.IdleThreshold(), qint64(3 * 60 * 1000));

    // Turning an option off in the middle of its pause ends the pause.
    session.SetLocked(true);
    QCOMPARE(guard.Paused(), Pause::Locked);
    QSignalSpy spy(&guard, &PrivacyGuard::PauseChanged);
    guard.SetOptions(Opts(false, 3));
    QVERIFY(!session.WatchingLock());
    QCOMPARE(Told(spy), QList<Pause>{Pause::None});
    QVERIFY(guard.BeforeScheduledGrab().take);

    session.SetIdle(true);
    QCOMPARE(guard.Paused(), Pause::Idle);
    guard.SetOptions(Opts(false, 0));
    QCOMPARE(session.IdleThreshold(), qint64(0));
    QCOMPARE(guard.Paused(), Pause::None);
}

void TestPrivacyGuard::frontWindow_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<FocusAnswer>("front");
    QTest::addColumn<bool>("take");
    QTest::addColumn<QString>("said"); // a part of the message; empty: none

    const QString list = QStringLiteral("KeePassXC|隐私浏览");
    QTest::newRow("listed title") << list << Front(QStringLiteral("新标签页 - 隐私浏览")) << false
                                  << QStringLiteral("隐私浏览");
    QTest::newRow("listed program, no title")
        << list << Front(QString(), QStringLiteral("keepassxc")) << false
        << QStringLiteral("KeePassXC");
    QTest::newRow("other window") << list << Front(QStringLiteral("Terminal")) << true << QString();
    QTest::newRow("nothing in front") << list << FocusAnswer::Nothing() << true << QString();
    QTest::newRow("cannot tell") << list << FocusAnswer::Unknown(QStringLiteral("无从得知"))
                                 << false << QStringLiteral("无从得知");
    QTest::newRow("cannot tell, empty list")
        << QString() << FocusAnswer::Unknown(QStringLiteral("无从得知")) << true << QString();
}

void TestPrivacyGuard::frontWindow() {
    QFETCH(QString, list);
    QFETCH(FocusAnswer, front);
    QFETCH(bool, take);
    QFETCH(QString, said);

    FakeSessionState session;
    FakeFocusedWindow focus;
    focus.answer = front;
    PrivacyGuard guard(&session, &focus);
    guard.SetOptions(Opts(false, 0, list));

    const PrivacyGuard::Verdict scheduled = guard.BeforeScheduledGrab();
    QCOMPARE(scheduled.take, take);
    QCOMPARE(scheduled.message.isEmpty(), said.isEmpty());
    QVERIFY2(scheduled.message.contains(said), qPrintable(scheduled.message));

    // The user's shot is refused alike, and told every time it is asked.
    for (int i = 0; i < 2; ++i) {
        const PrivacyGuard::Verdict user = guard.BeforeUserShot();
        QCOMPARE(user.take, take);
        QCOMPARE(user.message.isEmpty(), said.isEmpty());
        QVERIFY2(user.message.contains(said), qPrintable(user.message));
    }
    if (list.isEmpty())
        QCOMPARE(focus.queries, 0);
}

void TestPrivacyGuard::scheduledSkipIsToldOnce() {
    FakeFocusedWindow focus;
    focus.answer = FocusAnswer::Unknown(QStringLiteral("无从得知"));
    PrivacyGuard guard(nullptr, &focus);
    guard.SetOptions(Opts(false, 0, QStringLiteral("password")));

    QVERIFY(!guard.BeforeScheduledGrab().message.isEmpty());
    const PrivacyGuard::Verdict again = guard.BeforeScheduledGrab();
    QVERIFY(!again.take);
    QVERIFY(again.message.isEmpty());

    // Something else to say is said; the same again after a picture was
    // taken is news again.
    focus.answer = Front(QStringLiteral("password manager"));
    QVERIFY(!guard.BeforeScheduledGrab().message.isEmpty());
    focus.answer = Front(QStringLiteral("editor"));
    QVERIFY(guard.BeforeScheduledGrab().take);
    focus.answer = Front(QStringLiteral("password manager"));
    QVERIFY(!guard.BeforeScheduledGrab().message.isEmpty());
}

void TestPrivacyGuard::frontChangedDuringTheRead() {
    FakeFocusedWindow focus;
    focus.answer = Front(QStringLiteral("editor"));
    PrivacyGuard guard(nullptr, &focus);
    guard.SetOptions(Opts(false, 0, QStringLiteral("password")));

    QVERIFY(guard.BeforeScheduledGrab().take);
    QVERIFY(guard.BeforeUserShot().take);
    // While the screen was read, a listed window came to the front, or the
    // desktop stopped telling: the picture goes, whoever asked for it.
    for (const FocusAnswer& now :
         {Front(QStringLiteral("Enter PASSWORD")), FocusAnswer::Unknown(QStringLiteral("gone"))}) {
        focus.answer = now;
        const PrivacyGuard::Verdict scheduled = guard.AfterGrab(true);
        QVERIFY(!scheduled.take);
        QVERIFY(!scheduled.message.isEmpty());
        const PrivacyGuard::Verdict user = guard.AfterGrab(false);
        QVERIFY(!user.take);
        QVERIFY(!user.message.isEmpty());
    }
    focus.answer = Front(QStringLiteral("editor"));
    QVERIFY(guard.AfterGrab(true).take);
}

void TestPrivacyGuard::lockDuringTheReadDropsAScheduledPicture() {
    FakeSessionState session;
    PrivacyGuard guard(&session, nullptr);
    guard.SetOptions(Opts(true, 0));
    QVERIFY(guard.BeforeScheduledGrab().take);
    session.SetLocked(true);
    QVERIFY(!guard.AfterGrab(true).take);
    // The user's own shot is theirs to keep.
    QVERIFY(guard.AfterGrab(false).take);
}

void TestPrivacyGuard::noDesktopObjects() {
    // A backend without session or focus objects: the pauses never begin,
    // and a list refuses every picture (it cannot be kept otherwise).
    PrivacyGuard guard(nullptr, nullptr);
    QVERIFY(!guard.LockSupport().available);
    QVERIFY(!guard.FocusSupport().available);
    guard.SetOptions(Opts(true, 5));
    QVERIFY(guard.BeforeScheduledGrab().take);
    guard.SetOptions(Opts(true, 5, QStringLiteral("x")));
    QVERIFY(!guard.BeforeScheduledGrab().take);
    const PrivacyGuard::Verdict user = guard.BeforeUserShot();
    QVERIFY(!user.take);
    QVERIFY(user.message.contains(guard.FocusSupport().note));
}

QTEST_GUILESS_MAIN(TestPrivacyGuard)
#include "tst_privacy_guard.moc"

// The shot queue on the fake grabber, without a window: the two checks a
// shot passes (before its grab, and on the raw screen before it is marked),
// who asked for it as they see it, and the queue's own order of grabs.
#include "app/ShotQueue.h"
#include "capture/DateTimeFormat.h"
#include "capture/ShotBitmap.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

using Origin = ShotQueue::Origin;
Q_DECLARE_METATYPE(ShotQueue::Origin)

namespace {

// A queue on a fake grabber writing under the fixture's folder, with what it
// tells the window.
struct Queue {
    WindowFixture fx;
    FakeGrabber grabber;
    ShotQueue queue{&grabber};
    QStringList messages;
    QList<DrawnMark> drawn;
    QStringList opened;

    Queue() {
        queue.message = [this](const QString& m) { messages << m; };
        queue.drawn = [this](const DrawnMark& m) { drawn << m; };
        queue.openFolder = [this](const QString& f) { opened << f; };
    }
    ShotOrder Order() const {
        ShotOrder order;
        order.stamp = fx.now;
        order.clock = fx.now;
        order.root = fx.Dir() + QLatin1Char('/');
        order.picType = QStringLiteral(".jpg");
        order.quality = QStringLiteral("90");
        order.mark.prefix = QStringLiteral("mark");
        order.mark.formats =
            FormatSettingsFor(QStringLiteral("yyyy-MM-dd"), QStringLiteral("HH:mm:ss"));
        order.mark.font = MarkFont{QStringLiteral("Tahoma"), 0, 14, 0xFFFFFF};
        return order;
    }
    void Ask(Origin origin) {
        queue.Ask(origin, [this] { return Order(); });
    }
    QStringList Written() const { return QDir(Order().DayFolder()).entryList(QDir::Files); }
};

} // namespace

class TestShotQueue : public QObject {
    Q_OBJECT
private slots:
    void everyShotGoesWithoutChecks();
    void checkBeforeGrab_data();
    void checkBeforeGrab();
    void checkOnTheRawScreen_data();
    void checkOnTheRawScreen();
    void scheduledShotsDoNotPileUp();
    void closingKeepsThePictureOfAGrabInFlight();
};

void TestShotQueue::everyShotGoesWithoutChecks() {
    Queue q;
    q.queue.OpenFolderAfterNext();
    q.Ask(Origin::User);
    q.Ask(Origin::Schedule);
    QVERIFY2(q.fx.errors.isEmpty(), qPrintable(q.fx.errors.join('\n')));
    QCOMPARE(q.grabber.grabs, 2);
    QCOMPARE(q.drawn.size(), 2);
    QCOMPARE(q.drawn.last().text, q.Order().MarkText());
    // Both shots share a stamp: one file, written twice.
    QCOMPARE(q.Written(), QStringList{q.Order().FileName()});
    QCOMPARE(q.queue.SavePath(), q.Order().DayFolder() + q.Order().FileName());
    // Only the first shot opened the folder.
    QCOMPARE(q.opened, QStringList{q.Order().DayFolder()});
    QVERIFY(q.queue.Idle());
}

void TestShotQueue::checkBeforeGrab_data() {
    QTest::addColumn<Origin>("origin");
    QTest::newRow("user") << Origin::User;
    QTest::newRow("schedule") << Origin::Schedule;
}

void TestShotQueue::checkBeforeGrab() {
    QFETCH(Origin, origin);
    Queue q;
    QList<Origin> asked;
    QString root;
    q.queue.beforeGrab = [&](Origin o, const ShotOrder& order) {
        asked << o;
        root = order.root;
        return ShotQueue::Verdict::Skip(QStringLiteral("skipped: disk full"));
    };
    q.queue.OpenFolderAfterNext();
    q.Ask(origin);
    QCOMPARE(asked, QList<Origin>{origin});
    // It sees the shot as described.
    QCOMPARE(root, q.Order().root);
    // Left out before the screen was read: no grab, no file, the reason told.
    QCOMPARE(q.grabber.InFlight(), 0);
    QCOMPARE(q.grabber.grabs, 0);
    QVERIFY(!QFileInfo::exists(q.Order().DayFolder()));
    QCOMPARE(q.messages, QStringList{QStringLiteral("skipped: disk full")});
    QVERIFY(q.fx.errors.isEmpty());
    QVERIFY(q.queue.Idle());

    // The check lets the next one through; the skipped shot took its
    // open-folder wish with it.
    q.queue.beforeGrab = [](Origin, const ShotOrder&) { return ShotQueue::Verdict::Go(); };
    q.Ask(origin);
    QCOMPARE(q.Written(), QStringList{q.Order().FileName()});
    QVERIFY(q.opened.isEmpty());
}

void TestShotQueue::checkOnTheRawScreen_data() {
    QTest::addColumn<Origin>("origin");
    QTest::addColumn<bool>("later"); // the screen arrives after Ask returns
    QTest::newRow("user") << Origin::User << false;
    QTest::newRow("schedule") << Origin::Schedule << false;
    QTest::newRow("user, later") << Origin::User << true;
    QTest::newRow("schedule, later") << Origin::Schedule << true;
}

void TestShotQueue::checkOnTheRawScreen() {
    QFETCH(Origin, origin);
    QFETCH(bool, later);
    Queue q;
    q.grabber.later = later;
    QList<Origin> asked;
    QImage seen;
    q.queue.afterGrab = [&](Origin o, const ShotOrder&, const QImage& screen) {
        asked << o;
        seen = screen.copy();
        return ShotQueue::Verdict::Skip(QStringLiteral("skipped: unchanged"));
    };
    q.Ask(origin);
    if (later) {
        QVERIFY(asked.isEmpty());
        q.grabber.Finish();
    }
    QCOMPARE(asked, QList<Origin>{origin});
    // The screen as grabbed, before any watermark.
    QCOMPARE(seen, FakeGrabber::Picture(q.grabber.rect.size()));
    QCOMPARE(q.messages, QStringList{QStringLiteral("skipped: unchanged")});
    QVERIFY(q.drawn.isEmpty());
    QVERIFY(!QFileInfo::exists(q.Order().DayFolder()));
    QVERIFY(q.fx.errors.isEmpty());
    QVERIFY(q.queue.Idle());
}

void TestShotQueue::scheduledShotsDoNotPileUp() {
    Queue q;
    q.grabber.later = true;
    q.Ask(Origin::Schedule);
    q.Ask(Origin::Schedule);
    QCOMPARE(q.grabber.InFlight(), 1);
    QCOMPARE(q.messages,
             QStringList{QStringLiteral(" 本次定时截屏已跳过: 上一次读取屏幕尚未完成")});
    // A user's shot does not wait for the schedule's: it fills a second canvas.
    q.Ask(Origin::User);
    QCOMPARE(q.grabber.InFlight(), 2);
    QVERIFY(q.grabber.Target(0) != q.grabber.Target(1));
    q.grabber.Finish(1);
    q.grabber.Finish(0);
    QCOMPARE(q.drawn.size(), 2);
    QVERIFY(q.queue.Idle());
    QVERIFY(q.fx.errors.isEmpty());
}

void TestShotQueue::closingKeepsThePictureOfAGrabInFlight() {
    Queue q;
    q.grabber.later = true;
    q.Ask(Origin::Schedule);
    q.queue.Close();
    // The grabber still fills the canvas: it stays; nothing is written.
    QVERIFY(!q.queue.Closed());
    q.grabber.Finish();
    QVERIFY(q.drawn.isEmpty());
    QVERIFY(!QFileInfo::exists(q.Order().DayFolder()));

    Queue idle;
    idle.queue.Close();
    QVERIFY(idle.queue.Closed());
}

QTEST_MAIN(TestShotQueue)
#include "tst_shotqueue.moc"

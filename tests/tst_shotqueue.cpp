// The shot queue on the fake grabber, without a window: the checks a shot
// passes (before its grab, on the raw screen before it is marked, and the
// record of the written picture), who asked for it as they see it, the order
// the checks are asked in, and the queue's own order of grabs.
#include "app/ShotQueue.h"
#include "capture/DateTimeFormat.h"
#include "capture/ShotBitmap.h"
#include "capture/ShotFiles.h"
#include "common/Clock.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

using Origin = ShotQueue::Origin;
Q_DECLARE_METATYPE(ShotQueue::Origin)

namespace {

// A check whose steps the test sets; an unset step lets the shot through.
struct Check final : ShotCheck {
    std::function<ShotQueue::Verdict(Origin, const ShotOrder&)> before;
    std::function<ShotQueue::Verdict(Origin, const ShotOrder&, const QImage&)> after;
    QList<WrittenPicture> written;
    ShotQueue::Verdict BeforeGrab(Origin o, const ShotOrder& order) override {
        return before ? before(o, order) : ShotQueue::Verdict::Go();
    }
    ShotQueue::Verdict AfterGrab(Origin o, const ShotOrder& order, const QImage& screen) override {
        return after ? after(o, order, screen) : ShotQueue::Verdict::Go();
    }
    void Written(const WrittenPicture& picture) override { written << picture; }
};

// A queue on a fake grabber writing under the fixture's folder, with what it
// tells the window.
struct Queue {
    WindowFixture fx;
    FakeGrabber grabber;
    ShotQueue queue{&grabber};
    QStringList messages;
    QList<DrawnMark> drawn;
    QStringList opened;

    Check check;
    Queue() {
        queue.AddCheck(&check);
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
    void checksAreAskedInOrder_data();
    void checksAreAskedInOrder();
    void writtenPictureKeepsTheDayItWasAskedOn_data();
    void writtenPictureKeepsTheDayItWasAskedOn();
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
    q.check.before = [&](Origin o, const ShotOrder& order) {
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
    q.check.before = [](Origin, const ShotOrder&) { return ShotQueue::Verdict::Go(); };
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
    q.check.after = [&](Origin o, const ShotOrder&, const QImage& screen) {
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

void TestShotQueue::checksAreAskedInOrder_data() {
    QTest::addColumn<bool>("firstBefore"); // the first check lets the grab go
    QTest::addColumn<bool>("firstAfter");  // the first check keeps the screen
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<QString>("told");
    QTest::newRow("both pass") << true << true
                               << QStringList{"1 before", "2 before", "1 after", "2 after"}
                               << QString();
    QTest::newRow("first skips before the grab")
        << false << true << QStringList{"1 before"} << "1 skipped";
    QTest::newRow("first drops the screen")
        << true << false << QStringList{"1 before", "2 before", "1 after"} << "1 dropped";
}

void TestShotQueue::checksAreAskedInOrder() {
    QFETCH(bool, firstBefore);
    QFETCH(bool, firstAfter);
    QFETCH(QStringList, asked);
    QFETCH(QString, told);
    Queue q; // its own check comes first
    Check second;
    q.queue.AddCheck(&second);
    QStringList seen;
    q.check.before = [&](Origin, const ShotOrder&) {
        seen << QStringLiteral("1 before");
        return firstBefore ? ShotQueue::Verdict::Go()
                           : ShotQueue::Verdict::Skip(QStringLiteral("1 skipped"));
    };
    second.before = [&](Origin, const ShotOrder&) {
        seen << QStringLiteral("2 before");
        return ShotQueue::Verdict::Go();
    };
    q.check.after = [&](Origin, const ShotOrder&, const QImage&) {
        seen << QStringLiteral("1 after");
        return firstAfter ? ShotQueue::Verdict::Go()
                          : ShotQueue::Verdict::Skip(QStringLiteral("1 dropped"));
    };
    second.after = [&](Origin, const ShotOrder&, const QImage&) {
        seen << QStringLiteral("2 after");
        return ShotQueue::Verdict::Go();
    };
    q.Ask(Origin::Schedule);
    QCOMPARE(seen, asked);
    QCOMPARE(q.messages, told.isEmpty() ? QStringList() : QStringList{told});
    // Every check hears of a written picture, and only of one.
    const int written = firstBefore && firstAfter ? 1 : 0;
    QCOMPARE(q.check.written.size(), written);
    QCOMPARE(second.written.size(), written);
    QCOMPARE(q.drawn.size(), written);
    QVERIFY(q.fx.errors.isEmpty());
}

void TestShotQueue::writtenPictureKeepsTheDayItWasAskedOn_data() {
    QTest::addColumn<Origin>("origin");
    QTest::addColumn<int>("lateMs");    // when the screen arrives, after the request
    QTest::addColumn<bool>("readLate"); // the screen is read when it arrives
    QTest::addColumn<bool>("askedDay"); // filed under the day it was asked on
    // Within the grabber's accuracy the picture is the request's, and goes
    // to its day's folder, though the clock has passed midnight.
    QTest::newRow("user, screen read at once") << Origin::User << 5000 << false << true;
    QTest::newRow("schedule, screen read at once") << Origin::Schedule << 5000 << false << true;
    QTest::newRow("user, read within accuracy") << Origin::User << 1500 << true << true;
    // Read later than that, a user's picture says when it was read: the
    // new day, folder and record alike.
    QTest::newRow("user, read late") << Origin::User << 5000 << true << false;
}

void TestShotQueue::writtenPictureKeepsTheDayItWasAskedOn() {
    QFETCH(Origin, origin);
    QFETCH(int, lateMs);
    QFETCH(bool, readLate);
    QFETCH(bool, askedDay);
    Queue q;
    const QDateTime asked(QDate(2015, 12, 31), QTime(23, 59, 59));
    q.fx.now = asked;
    q.grabber.later = true;
    q.grabber.readsAtFinish = readLate;
    q.Ask(origin);
    const ShotOrder order = q.Order();
    q.fx.now = asked.addMSecs(lateMs);
    QCOMPARE(Clock::Date(), QDate(2016, 1, 1));
    q.grabber.Finish();
    QVERIFY2(q.fx.errors.isEmpty(), qPrintable(q.fx.errors.join('\n')));

    QCOMPARE(q.check.written.size(), 1);
    const WrittenPicture& picture = q.check.written.first();
    const QDate day = askedDay ? asked.date() : q.fx.now.date();
    QCOMPARE(picture.day, day);
    QCOMPARE(picture.origin, origin);
    QCOMPARE(picture.order.stamp, askedDay ? order.stamp : q.fx.now);
    const QString folder = DayFolder(order.root, day);
    QCOMPARE(picture.path, folder + picture.order.FileName());
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{picture.order.FileName()});
    QCOMPARE(picture.bytes, QFileInfo(picture.path).size());
    QVERIFY(picture.bytes > 0);
    QCOMPARE(q.drawn.size(), 1);
    QCOMPARE(picture.mark.text, q.drawn.first().text);
    QCOMPARE(picture.mark.at, q.drawn.first().at);
    QCOMPARE(picture.mark.text, picture.order.MarkText());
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

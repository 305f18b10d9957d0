// What the window repaints on its once-a-second ticks while it waits for the
// next shot: the clock's panel and the countdown numeral, nothing more.
#include "app/ufrmMain.h"
#include "support/TestSupport.h"
#include "ui/StatusPanel.h"
#include "ui/UpDown.h"

#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPushButton>
#include <QRegion>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

namespace {

// Every paint event of a window and its children, as regions in the
// window's coordinates.
class PaintLog final : public QObject {
public:
    explicit PaintLog(QWidget* window) : m_window(window) {
        window->installEventFilter(this);
        for (QWidget* w : window->findChildren<QWidget*>())
            w->installEventFilter(this);
    }

    QRegion Painted(QWidget* w) const { return m_painted.value(w); }
    QRegion All() const {
        QRegion all;
        for (const QRegion& r : m_painted)
            all += r;
        return all;
    }
    void Clear() { m_painted.clear(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            auto* w = static_cast<QWidget*>(watched);
            m_painted[w] += static_cast<QPaintEvent*>(event)->region().translated(
                w->mapTo(m_window, QPoint(0, 0)));
        }
        return false;
    }

private:
    QWidget* m_window;
    QHash<QWidget*, QRegion> m_painted;
};

QRect InWindow(QWidget* window, QWidget* w) {
    return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}

// Delivers the pending layout requests and repaints.
void Settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// A shown window, idle, whose timers are left to the test.
std::unique_ptr<TfrmMain> ShownWindow(WindowFixture& fx, const QString& interval) {
    fx.WriteConfig({QStringLiteral("RootSavePath=") + fx.Dir() + QStringLiteral("/shots"),
                    QStringLiteral("AutoCapture=False"), QStringLiteral("Interval=") + interval});
    auto w = fx.MakeWindow();
    for (QTimer* t : {Control<QTimer>(*w, "tmrInterval"), Control<QTimer>(*w, "tmrTime"),
                      Control<QTimer>(*w, "tmrClearMemory")})
        t->stop();
    w->show();
    if (!QTest::qWaitForWindowExposed(w.get()))
        return nullptr;
    w->tmrTimeTimer(); // the clock's first text
    Settle();
    return w;
}

} // namespace

class TestRepaint : public QObject {
    Q_OBJECT
private slots:
    void clockTickRepaintsItsPanelOnly();
    void countdownTickRepaintsTheNumeralOnly_data();
    void countdownTickRepaintsTheNumeralOnly();
};

void TestRepaint::clockTickRepaintsItsPanelOnly() {
    WindowFixture fx;
    auto w = ShownWindow(fx, QStringLiteral("10"));
    QVERIFY(w);
    PaintLog log(w.get());
    const QRect panel = InWindow(w.get(), Control<StatusPanel>(*w, "statusPanel0"));
    for (int i = 0; i < 3; ++i) {
        log.Clear();
        fx.now = fx.now.addSecs(1);
        w->tmrTimeTimer();
        Settle();
        QVERIFY(!log.Painted(Control<StatusPanel>(*w, "statusPanel0")).isEmpty());
        // The rest of the status bar, its other panel included, stays.
        QVERIFY(log.Painted(Control<StatusPanel>(*w, "statusPanel1")).isEmpty());
        QVERIFY2((log.All() - QRegion(panel)).isEmpty(),
                 qPrintable(QStringLiteral("painted outside the clock: %1 rectangles")
                                .arg((log.All() - QRegion(panel)).rectCount())));
        QCOMPARE(InWindow(w.get(), Control<StatusPanel>(*w, "statusPanel0")), panel);
    }
}

void TestRepaint::countdownTickRepaintsTheNumeralOnly_data() {
    QTest::addColumn<QString>("interval");
    QTest::addColumn<QString>("next");
    QTest::addColumn<bool>("sameWidth"); // the digits have one advance
    QTest::newRow("same width") << "16"
                                << "14" << true;
    QTest::newRow("one digit fewer") << "11"
                                     << "9" << false;
    // Four digits overlap the interval edit, its up-down and the buttons.
    QTest::newRow("four digits") << "3600"
                                 << "3598" << true;
}

// A tick repaints the numeral's old and new boxes and what lies under them;
// when the width stays, the numeral is neither moved nor resized.
void TestRepaint::countdownTickRepaintsTheNumeralOnly() {
    QFETCH(QString, interval);
    QFETCH(QString, next);
    QFETCH(bool, sameWidth);
    WindowFixture fx;
    auto w = ShownWindow(fx, interval);
    QVERIFY(w);
    w->btnControlClick();
    Control<QTimer>(*w, "tmrInterval")->stop();
    QCOMPARE(Control<QLabel>(*w, "lblInterval")->text(), interval);
    // The first tick centres the numeral on the window's frame, now shown.
    fx.now = fx.now.addSecs(1);
    w->tmrIntervalTimer();
    Settle();
    const QRect before = Control<QLabel>(*w, "lblInterval")->geometry();

    PaintLog log(w.get());
    fx.now = fx.now.addSecs(1);
    w->tmrIntervalTimer();
    Settle();
    QCOMPARE(Control<QLabel>(*w, "lblInterval")->text(), next);
    const QRect after = Control<QLabel>(*w, "lblInterval")->geometry();
    if (sameWidth)
        QCOMPARE(after, before);
    else
        QVERIFY(after.width() < before.width() && after.left() > before.left());
    QVERIFY(!log.Painted(Control<QLabel>(*w, "lblInterval")).isEmpty());
    QVERIFY(log.Painted(Control<StatusPanel>(*w, "statusPanel0")).isEmpty());
    QVERIFY((log.All() - (QRegion(before) + QRegion(after))).isEmpty());
    if (sameWidth) {
        // Only the last digit changed: the first one's cell, and whatever
        // lies under the numeral's left part, is not repainted.
        const QRect firstCell(before.left(), before.top(), before.width() / (2 * int(next.size())),
                              before.height());
        QVERIFY(!log.All().intersects(firstCell));
        const QList<QWidget*> left{
            Control<QLineEdit>(*w, "edtInterval"), Control<UpDown>(*w, "udInterval"),
            Control<QPushButton>(*w, "btnCap"), Control<QPushButton>(*w, "btnExit")};
        for (QWidget* under : left)
            QVERIFY2(log.Painted(under).isEmpty(), qPrintable(under->objectName()));
    }
}

QTEST_MAIN(TestRepaint)
#include "tst_repaint.moc"

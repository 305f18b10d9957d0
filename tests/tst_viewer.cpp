// The picture viewer: the fifth tab's picture shown at its natural size in a
// borderless window, placed once on the desktop, hidden by a click on it.
#include "app/ufrmMain.h"
#include "support/TestSupport.h"
#include "ui/ImageLabel.h"
#include "ui/ufrmBigImg.h"

#include <QApplication>
#include <QScreen>
#include <QTabWidget>
#include <QTest>

namespace {

QRect virtualDesktop() {
    QRect desktop;
    for (QScreen* s : QGuiApplication::screens())
        desktop = desktop.united(s->geometry());
    return desktop;
}

int viewerCount() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        n += qobject_cast<TfrmBigImg*>(w) ? 1 : 0;
    return n;
}

} // namespace

class TestViewer : public QObject {
    Q_OBJECT
private slots:
    void placement_data();
    void placement();
    void showsThePictureAtItsNaturalSize();
    void secondClickKeepsOneWindow();
    void clickHidesAndTheNextShowsAgainInPlace();
};

void TestViewer::placement_data() {
    QTest::addColumn<QRect>("desktop");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QPoint>("place");
    QTest::newRow("one 1920x1080 screen")
        << QRect(0, 0, 1920, 1080) << QSize(483, 321) << QPoint(719, 380);
    QTest::newRow("odd sizes truncate")
        << QRect(0, 0, 1921, 1081) << QSize(483, 321) << QPoint(719, 380);
    QTest::newRow("second screen on the left")
        << QRect(-1280, 0, 3200, 1080) << QSize(483, 321) << QPoint(79, 380);
    QTest::newRow("screen above") << QRect(0, -768, 1920, 1848) << QSize(483, 321)
                                  << QPoint(719, -4);
    QTest::newRow("window larger than the desktop")
        << QRect(0, 0, 400, 300) << QSize(483, 321) << QPoint(0, 0);
    QTest::newRow("larger, negative origin")
        << QRect(-1280, -100, 300, 200) << QSize(483, 321) << QPoint(-1280, -100);
}

void TestViewer::placement() {
    QFETCH(QRect, desktop);
    QFETCH(QSize, window);
    QFETCH(QPoint, place);
    QCOMPARE(ViewerPlacement(desktop, window), place);
}

void TestViewer::showsThePictureAtItsNaturalSize() {
    WindowFixture fx;
    auto w = fx.MakeWindow();
    TfrmBigImg* viewer = w->frmBigImg();
    QVERIFY(!viewer->isVisible());
    w->img1Click();
    QVERIFY(viewer->isVisible());
    // The picture's own size, not the design size nor the tab's box.
    QCOMPARE(Control<ImageLabel>(*w, "img1")->pixmap().size(), QSize(483, 321));
    QCOMPARE(viewer->size(), QSize(483, 321));
    QCOMPARE(viewer->geometry().size(), QSize(483, 321));
    QCOMPARE(viewer->img1->geometry(), viewer->rect());
    QVERIFY(!viewer->img1->hasScaledContents());
    QCOMPARE(viewer->img1->pixmap().toImage(), Control<ImageLabel>(*w, "img1")->pixmap().toImage());
    QVERIFY(viewer->windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(viewer->windowTitle(), QStringLiteral("杀毒软件拦截操作提示"));
    QCOMPARE(viewer->img1->toolTip(), QStringLiteral("点击关闭"));
    QVERIFY(!viewer->isModal());
    QCOMPARE(viewer->pos(), ViewerPlacement(virtualDesktop(), QSize(483, 321)));
}

void TestViewer::secondClickKeepsOneWindow() {
    WindowFixture fx;
    auto w = fx.MakeWindow();
    w->show();
    Control<QTabWidget>(*w, "pgc1")->setCurrentWidget(Control<QWidget>(*w, "sTabSheet6"));
    QTest::mouseClick(Control<ImageLabel>(*w, "img1"), Qt::LeftButton);
    TfrmBigImg* viewer = w->frmBigImg();
    QVERIFY(viewer->isVisible());
    const QRect first = viewer->geometry();
    QTest::mouseClick(Control<ImageLabel>(*w, "img1"), Qt::LeftButton);
    QCOMPARE(w->frmBigImg(), viewer);
    QCOMPARE(viewerCount(), 1);
    QVERIFY(viewer->isVisible());
    QCOMPARE(viewer->geometry(), first);
    QVERIFY(fx.errors.isEmpty());
}

void TestViewer::clickHidesAndTheNextShowsAgainInPlace() {
    WindowFixture fx;
    auto w = fx.MakeWindow();
    w->show();
    Control<QTabWidget>(*w, "pgc1")->setCurrentWidget(Control<QWidget>(*w, "sTabSheet6"));
    TfrmBigImg* viewer = w->frmBigImg();
    QRect place;
    // Anywhere on it: the corners and the middle.
    for (const QPoint at : {QPoint(0, 0), QPoint(482, 320), QPoint(241, 160)}) {
        QTest::mouseClick(Control<ImageLabel>(*w, "img1"), Qt::LeftButton);
        QVERIFY(viewer->isVisible());
        if (place.isNull())
            place = viewer->geometry();
        QCOMPARE(viewer->geometry(), place);
        QTest::mouseClick(viewer->img1, Qt::LeftButton, {}, at);
        QVERIFY2(!viewer->isVisible(),
                 qPrintable(QStringLiteral("click at %1,%2").arg(at.x()).arg(at.y())));
        QVERIFY(w->isVisible());
    }
    QCOMPARE(viewerCount(), 1);
}

QTEST_MAIN(TestViewer)
#include "tst_viewer.moc"

// The viewer under a real window manager: no frame, placed by its own rule
// and kept there across hiding and showing, brought to the front again.
#include "app/ufrmMain.h"
#include "support/TestSupport.h"
#include "ui/ImageLabel.h"
#include "ui/ufrmBigImg.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

class TestX11Viewer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void placedOnceAndKept();
};

void TestX11Viewer::initTestCase() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server with a window manager");
}

void TestX11Viewer::placedOnceAndKept() {
    WindowFixture fx;
    auto w = fx.MakeWindow();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    TfrmBigImg* viewer = w->frmBigImg();

    QRect desktop;
    for (QScreen* s : QGuiApplication::screens())
        desktop = desktop.united(s->geometry());
    const QRect expected(ViewerPlacement(desktop, QSize(483, 321)), QSize(483, 321));
    if (desktop == QRect(0, 0, 1920, 1080))
        QCOMPARE(expected.topLeft(), QPoint(719, 380));

    w->img1Click();
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    QTRY_COMPARE(viewer->geometry(), expected);
    // No border: the window is its client area.
    QCOMPARE(viewer->frameGeometry(), viewer->geometry());
    QTRY_VERIFY(viewer->isActiveWindow());

    // The main window in front; a second click brings the one viewer back.
    w->activateWindow();
    QTRY_VERIFY(w->isActiveWindow());
    w->img1Click();
    QTRY_VERIFY(viewer->isActiveWindow());
    QCOMPARE(viewer->geometry(), expected);

    for (int round = 0; round < 2; ++round) {
        QTest::mouseClick(viewer->img1, Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_VERIFY(!viewer->isVisible());
        QVERIFY(w->isVisible());
        w->img1Click();
        QVERIFY(QTest::qWaitForWindowExposed(viewer));
        QTest::qWait(100); // let the window manager have its say
        QCOMPARE(viewer->geometry(), expected);
        QCOMPARE(viewer->frameGeometry(), viewer->geometry());
    }
}

QTEST_MAIN(TestX11Viewer)
#include "tst_x11_viewer.moc"

#pragma once

#include "desktop/FocusedWindow.h"
#include "desktop/WindowExclusions.h"

#include <QRasterWindow>
#include <QtTest>

// Two windows of the test's own come to the front in turn, and the second is
// retitled while in front: `focus` must name each as it is in front, by
// title and by `program` (one of the names the desktop gives the program,
// compared without case), and the exclusion list must follow. Both windows
// are closed on return, for the caller to check what the desktop says then.
// A failure is the caller's (check QTest::currentTestFailed() after it).
inline void CheckFrontWindowFollows(FocusedWindow& focus, const QString& program) {
    struct Window final : QRasterWindow {
        void paintEvent(QPaintEvent*) override {}
    };

    const auto bringUp = [](Window& w, const QString& title, int x) {
        w.setTitle(title);
        w.setGeometry(x, 100, 300, 200); // where the desktop lets a window choose
        w.show();
        w.requestActivate();
    };
    Window first;
    bringUp(first, QStringLiteral("Notes 笔记"), 100);
    QTRY_COMPARE(focus.Current().window.title, QStringLiteral("Notes 笔记"));
    const FocusAnswer answer = focus.Current();
    QVERIFY(answer.known);
    QVERIFY2(answer.window.programs.contains(program, Qt::CaseInsensitive),
             qPrintable(answer.window.programs.join(QLatin1Char(','))));

    Window second;
    bringUp(second, QStringLiteral("Vault - Password Manager"), 500);
    QTRY_COMPARE(focus.Current().window.title, QStringLiteral("Vault - Password Manager"));
    const WindowExclusions list({QStringLiteral("password")});
    QCOMPARE(int(list.Judge(focus).verdict), int(WindowExclusions::Verdict::Excluded));

    // A title that changes while in front is seen at the next question.
    second.setTitle(QStringLiteral("Vault - locked"));
    QTRY_COMPARE(focus.Current().window.title, QStringLiteral("Vault - locked"));
    QCOMPARE(int(list.Judge(focus).verdict), int(WindowExclusions::Verdict::Allowed));
}

#pragma once

#include "desktop/FocusedWindow.h"
#include "desktop/WindowExclusions.h"

#include <QRasterWindow>
#include <QtTest>

// Two windows of the test's own come to the front in turn on a Wayland
// desktop, one of them retitled in front and then both closed: `focus` must
// name each as it is in front, by title and by `program` (its app_id), and
// tell when none is. A failure is the calling test's (check
// QTest::currentTestFailed() after it).
inline void CheckFrontWindowFollows(FocusedWindow& focus, const QString& program) {
    struct Window final : QRasterWindow {
        void paintEvent(QPaintEvent*) override {}
    };

    Window first;
    first.setTitle(QStringLiteral("Notes 笔记"));
    first.resize(300, 200);
    first.show();
    QTRY_COMPARE(focus.Current().window.title, QStringLiteral("Notes 笔记"));
    const FocusAnswer answer = focus.Current();
    QVERIFY(answer.known);
    QVERIFY2(answer.window.programs.contains(program),
             qPrintable(answer.window.programs.join(QLatin1Char(','))));

    Window second;
    second.setTitle(QStringLiteral("Vault - Password Manager"));
    second.resize(300, 200);
    second.show();
    QTRY_COMPARE(focus.Current().window.title, QStringLiteral("Vault - Password Manager"));
    const WindowExclusions list({QStringLiteral("password")});
    QCOMPARE(int(list.Judge(focus).verdict), int(WindowExclusions::Verdict::Excluded));

    // A title that changes while in front is seen at the next question.
    second.setTitle(QStringLiteral("Vault - locked"));
    QTRY_COMPARE(focus.Current().window.title, QStringLiteral("Vault - locked"));
    QCOMPARE(int(list.Judge(focus).verdict), int(WindowExclusions::Verdict::Allowed));

    second.close();
    first.close();
    QTRY_VERIFY(focus.Current().none);
    QVERIFY(focus.Current().known);
}

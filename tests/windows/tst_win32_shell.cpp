// Opening a folder through the shell: the file manager shows it, whatever
// characters its name holds.
#include "desktop/win32/Win32ShellOpener.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <windows.h>

namespace {

// The top-level window titled `title`, if one is there.
HWND WindowTitled(const QString& title) {
    return FindWindowW(nullptr, reinterpret_cast<LPCWSTR>(title.utf16()));
}

} // namespace

class TestWin32Shell : public QObject {
    Q_OBJECT

private slots:
    void folderOpensInFileManager_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << QStringLiteral("snapvane-open-plain");
        QTest::newRow("space and Chinese") << QStringLiteral("截图 2026-12-13");
    }
    void folderOpensInFileManager() {
        QFETCH(QString, name);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QVERIFY(QDir(root.path()).mkdir(name));
        QVERIFY(!WindowTitled(name));

        Win32ShellOpener().Open(root.filePath(name));
        // The file manager is a process of its own, and takes its time.
        QTRY_VERIFY_WITH_TIMEOUT(WindowTitled(name) != nullptr, 30000);
        PostMessageW(WindowTitled(name), WM_CLOSE, 0, 0);
        QTRY_VERIFY_WITH_TIMEOUT(!WindowTitled(name), 10000);
    }
};

QTEST_MAIN(TestWin32Shell)
#include "tst_win32_shell.moc"

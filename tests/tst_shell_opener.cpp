// The folder opener runs the desktop's xdg-open with the folder as its one
// argument; a stub xdg-open first on PATH records what it was given.

#include "desktop/xdg/OwnEnvironment.h"
#include "desktop/xdg/XdgShellOpener.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestShellOpener : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_log;

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        const QString bin = m_dir.path() + QLatin1String("/bin");
        QVERIFY(QDir().mkpath(bin));
        // One line per argument, written aside and renamed so that the test
        // never reads half a record.
        QFile stub(bin + QLatin1String("/xdg-open"));
        QVERIFY(stub.open(QIODevice::WriteOnly));
        stub.write("#!/bin/sh\n"
                   "printf '%s\\n' \"$#\" \"$@\" > \"$STUB_LOG.tmp\"\n"
                   "pwd >> \"$STUB_LOG.tmp\"\n"
                   "echo \"own=${SNAPVANE_TEST_OWN-unset} user=${SNAPVANE_TEST_USER-unset}\" "
                   ">> \"$STUB_LOG.tmp\"\n"
                   "mv \"$STUB_LOG.tmp\" \"$STUB_LOG\"\n");
        stub.close();
        QVERIFY(stub.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("PATH", bin.toUtf8() + ':' + qgetenv("PATH"));
        m_log = m_dir.path() + QLatin1String("/log");
        qputenv("STUB_LOG", m_log.toUtf8());
    }

    void opensFolderAsOneArgument_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("argument");
        const QString day = QStringLiteral("/home/用户/图片/Snapvane/2015-12-22/");
        QTest::newRow("day folder") << day << day;
        const QString odd = QStringLiteral("/tmp/a b/it's \"x\" $HOME;`id`/");
        QTest::newRow("shell characters") << odd << odd;
        // A relative folder that looks like an option still names the folder.
        QTest::newRow("leading dash") << QStringLiteral("--help") << QStringLiteral("./--help");
    }
    void opensFolderAsOneArgument() {
        QFETCH(QString, folder);
        QFETCH(QString, argument);
        QFile::remove(m_log);
        XdgShellOpener opener;
        opener.Open(folder);
        QTRY_VERIFY(QFile::exists(m_log));
        QFile log(m_log);
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'));
        QCOMPARE(lines.value(0), QStringLiteral("1"));
        QCOMPARE(lines.value(1), argument);
        // Run from our own working folder, so a relative path means the same.
        QCOMPARE(QDir(lines.value(2)).canonicalPath(), QDir::current().canonicalPath());
    }

    // What the program set in its environment for its own Qt stays with it;
    // what the user set reaches the file manager, also when the program
    // would have set it too.
    void ownSettingsNotInherited() {
        qputenv("SNAPVANE_TEST_USER", "mine");
        SetOwnEnvironment("SNAPVANE_TEST_USER", "program's");
        SetOwnEnvironment("SNAPVANE_TEST_OWN", "1");
        QCOMPARE(qgetenv("SNAPVANE_TEST_OWN"), QByteArray("1"));
        QCOMPARE(qgetenv("SNAPVANE_TEST_USER"), QByteArray("mine"));

        QFile::remove(m_log);
        XdgShellOpener().Open(QStringLiteral("/tmp"));
        QTRY_VERIFY(QFile::exists(m_log));
        QFile log(m_log);
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'));
        QCOMPARE(lines.value(3), QStringLiteral("own=unset user=mine"));
    }
};

QTEST_GUILESS_MAIN(TestShellOpener)
#include "tst_shell_opener.moc"

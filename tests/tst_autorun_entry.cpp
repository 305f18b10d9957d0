// The XDG autostart entry: where it goes, what it holds, and that its Exec
// line starts exactly the given executable whatever the path holds.

#include "common/AppError.h"
#include "desktop/xdg/XdgAutorunEntry.h"
#include "support/EnvVar.h"
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

namespace {

// A reader of desktop entries written from the Desktop Entry rules, kept
// apart from the writer so that the two check each other.
struct DesktopEntry {
    QStringList groups;
    QMap<QString, QString> keys; // raw values of [Desktop Entry]
};

DesktopEntry ReadEntry(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    DesktopEntry entry;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('['))) {
            entry.groups << line;
        } else if (line.contains(QLatin1Char('=')) && entry.groups.size() == 1) {
            const int eq = int(line.indexOf(QLatin1Char('=')));
            entry.keys.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
        }
    }
    return entry;
}

// The general escapes of a string value: \s \n \t \r \\.
QString UnescapeValue(const QString& value, bool* ok) {
    QString out;
    *ok = true;
    for (int i = 0; i < value.size(); ++i) {
        if (value[i] != QLatin1Char('\\')) {
            out += value[i];
            continue;
        }
        if (++i == value.size()) {
            *ok = false;
            break;
        }
        switch (value[i].unicode()) {
        case 's':
            out += QLatin1Char(' ');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        case '\\':
            out += QLatin1Char('\\');
            break;
        default:
            *ok = false;
        }
    }
    return out;
}

// Splits an unescaped Exec value into arguments: blanks separate them,
// double quotes group, inside quotes \" \` \$ \\ stand for the character,
// "%%" is a literal "%". A reserved character outside quotes, a field code or
// an unknown escape makes the line invalid.
QStringList SplitExec(const QString& exec, bool* ok) {
    static const QString reserved = QStringLiteral("\t\n\"'\\><~|&;$*?#()`");
    QStringList args;
    QString current;
    bool inArg = false;
    *ok = true;
    for (int i = 0; i < exec.size(); ++i) {
        const QChar ch = exec[i];
        if (ch == QLatin1Char(' ')) {
            if (inArg)
                args << current;
            current.clear();
            inArg = false;
        } else if (ch == QLatin1Char('%')) {
            if (i + 1 >= exec.size() || exec[i + 1] != QLatin1Char('%')) {
                *ok = false;
                return {};
            }
            current += QLatin1Char('%');
            ++i;
            inArg = true;
        } else if (ch == QLatin1Char('"')) {
            inArg = true;
            for (++i;; ++i) {
                if (i >= exec.size()) {
                    *ok = false;
                    return {};
                }
                const QChar q = exec[i];
                if (q == QLatin1Char('"'))
                    break;
                if (q == QLatin1Char('\\')) {
                    if (i + 1 >= exec.size() || !QStringLiteral("\"`$\\").contains(exec[i + 1])) {
                        *ok = false;
                        return {};
                    }
                    current += exec[++i];
                } else if (q == QLatin1Char('%')) {
                    if (i + 1 >= exec.size() || exec[i + 1] != QLatin1Char('%')) {
                        *ok = false;
                        return {};
                    }
                    current += QLatin1Char('%');
                    ++i;
                } else {
                    current += q;
                }
            }
        } else if (reserved.contains(ch)) {
            *ok = false;
            return {};
        } else {
            current += ch;
            inArg = true;
        }
    }
    if (inArg)
        args << current;
    return args;
}

} // namespace

class TestAutorunEntry : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_config;

    QString EntryPath() const { return m_config + QLatin1String("/autostart/Snapvane.desktop"); }

private slots:
    void init() {
        QVERIFY(m_dir.isValid());
        m_config = m_dir.path() + QLatin1String("/config-") +
                   QString::fromLatin1(QTest::currentTestFunction()) + QLatin1Char('-') +
                   QString::fromLatin1(QTest::currentDataTag());
        qputenv("XDG_CONFIG_HOME", m_config.toUtf8());
    }

    void execStartsExactlyThePath_data() {
        QTest::addColumn<QString>("exePath");
        QTest::newRow("plain") << QStringLiteral("/usr/bin/snapvane");
        QTest::newRow("spaces") << QStringLiteral("/opt/My Apps/snap vane");
        QTest::newRow("quotes") << QStringLiteral("/opt/it's \"here\"/snapvane");
        QTest::newRow("dollar and backtick") << QStringLiteral("/opt/$HOME/`id`/snapvane");
        QTest::newRow("backslashes") << QStringLiteral("/opt/a\\b\\\\c/\\$x/snapvane");
        QTest::newRow("percent") << QStringLiteral("/opt/100%/%f %u/snapvane");
        QTest::newRow("shell characters")
            << QStringLiteral("/opt/a;b|c&d>e<f~g*h?i#j(k)l/snapvane");
        QTest::newRow("leading blank") << QStringLiteral(" /opt/snapvane");
        QTest::newRow("tab and newline") << QStringLiteral("/opt/a\tb\nc/snapvane");
        QTest::newRow("chinese") << QStringLiteral("/home/用户/截图 工具/snapvane");
    }
    void execStartsExactlyThePath() {
        QFETCH(QString, exePath);
        XdgAutorunEntry entry;
        QVERIFY(entry.Write(QStringLiteral("Snapvane"), exePath));

        const DesktopEntry read = ReadEntry(EntryPath());
        QCOMPARE(read.groups, QStringList{QStringLiteral("[Desktop Entry]")});
        QCOMPARE(read.keys.value(QStringLiteral("Type")), QStringLiteral("Application"));
        QCOMPARE(read.keys.value(QStringLiteral("Name")), QStringLiteral("Snapvane"));
        QCOMPARE(read.keys.value(QStringLiteral("Terminal")), QStringLiteral("false"));
        QCOMPARE(read.keys.value(QStringLiteral("X-GNOME-Autostart-enabled")),
                 QStringLiteral("true"));
        bool ok = false;
        const QString exec = UnescapeValue(read.keys.value(QStringLiteral("Exec")), &ok);
        QVERIFY2(ok, qPrintable(read.keys.value(QStringLiteral("Exec"))));
        const QStringList argv = SplitExec(exec, &ok);
        QVERIFY2(ok, qPrintable(exec));
        QCOMPARE(argv, QStringList{exePath});
    }

    void entryPassesValidator_data() { execStartsExactlyThePath_data(); }
    void entryPassesValidator() {
        QFETCH(QString, exePath);
        const QString validator =
            QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        if (validator.isEmpty())
            QSKIP("desktop-file-validate is not installed (desktop-file-utils)");
        XdgAutorunEntry entry;
        QVERIFY(entry.Write(QStringLiteral("Snapvane"), exePath));
        QProcess process;
        process.start(validator, {EntryPath()});
        QVERIFY(process.waitForFinished());
        const QByteArray output = process.readAllStandardOutput() + process.readAllStandardError();
        QVERIFY2(process.exitCode() == 0 && !output.contains("error"), output.constData());
    }

    void folderFollowsXdgConfigHome_data() {
        QTest::addColumn<QByteArray>("xdgConfigHome");
        QTest::addColumn<bool>("usesIt");
        QTest::newRow("set") << QByteArray("/set") << true;
        QTest::newRow("unset") << QByteArray() << false;
        QTest::newRow("relative") << QByteArray("relative/config") << false;
    }
    void folderFollowsXdgConfigHome() {
        QFETCH(QByteArray, xdgConfigHome);
        QFETCH(bool, usesIt);
        const QString home = m_config + QLatin1String("/home");
        const QString configHome =
            usesIt ? m_config + QString::fromUtf8(xdgConfigHome) : QString::fromUtf8(xdgConfigHome);
        bool written = false;
        {
            const EnvVar homeVar("HOME", true, home.toUtf8());
            const EnvVar configVar("XDG_CONFIG_HOME", !xdgConfigHome.isEmpty(),
                                   configHome.toUtf8());
            XdgAutorunEntry entry;
            written = entry.Write(QStringLiteral("Snapvane"), QStringLiteral("/bin/x"));
        }
        QVERIFY(written);
        const QString expected = (usesIt ? configHome : home + QLatin1String("/.config")) +
                                 QLatin1String("/autostart/Snapvane.desktop");
        QVERIFY2(QFile::exists(expected), qPrintable(expected));
    }

    void writeReplacesAndRemoveDeletes() {
        XdgAutorunEntry entry;
        QVERIFY(!entry.Remove(QStringLiteral("Snapvane")));
        QVERIFY(entry.Write(QStringLiteral("Snapvane"), QStringLiteral("/old/snapvane")));
        QVERIFY(entry.Write(QStringLiteral("Snapvane"), QStringLiteral("/new/snapvane")));
        QCOMPARE(ReadEntry(EntryPath()).keys.value(QStringLiteral("Exec")),
                 QStringLiteral("/new/snapvane"));
        // Only the entry itself: no temporary files left beside it.
        QCOMPARE(QDir(m_config + QLatin1String("/autostart")).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("Snapvane.desktop")});
        QVERIFY(entry.Remove(QStringLiteral("Snapvane")));
        QVERIFY(!QFile::exists(EntryPath()));
        QVERIFY(!entry.Remove(QStringLiteral("Snapvane")));
    }

    void writeFalseWhenFolderCannotBeMade_data() {
        QTest::addColumn<QString>("blocker");
        QTest::newRow("file at autostart") << QStringLiteral("/autostart");
        QTest::newRow("file at config home") << QString();
    }
    void writeFalseWhenFolderCannotBeMade() {
        QFETCH(QString, blocker);
        const QString blockerPath = m_config + blocker;
        QVERIFY(QDir().mkpath(QFileInfo(blockerPath).path()));
        QFile file(blockerPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        XdgAutorunEntry entry;
        QVERIFY(!entry.Write(QStringLiteral("Snapvane"), QStringLiteral("/bin/x")));
        QVERIFY(!entry.Remove(QStringLiteral("Snapvane")));
    }

    void refusedWriteThrowsAndKeepsOldEntry_data() {
        QTest::addColumn<bool>("fullDisk");
        QTest::newRow("folder in the entry's place") << false;
        QTest::newRow("file size limit") << true;
    }
    void refusedWriteThrowsAndKeepsOldEntry() {
        QFETCH(bool, fullDisk);
        XdgAutorunEntry entry;
        if (fullDisk)
            QVERIFY(entry.Write(QStringLiteral("Snapvane"), QStringLiteral("/old/snapvane")));
        else
            QVERIFY(QDir().mkpath(EntryPath()));

        std::optional<FileSizeLimit> limit;
        if (fullDisk) {
            limit.emplace(16);
            QVERIFY(limit->ok());
        }
        QString message;
        try {
            entry.Write(QStringLiteral("Snapvane"), QStringLiteral("/new/snapvane"));
        } catch (const EAutorunError& e) {
            message = e.message();
        }
        limit.reset();
        QCOMPARE(message, QStringLiteral("Failed to set data for 'Snapvane'"));
        if (fullDisk) {
            QCOMPARE(ReadEntry(EntryPath()).keys.value(QStringLiteral("Exec")),
                     QStringLiteral("/old/snapvane"));
            QCOMPARE(
                QDir(m_config + QLatin1String("/autostart")).entryList(QDir::Files | QDir::Hidden),
                QStringList{QStringLiteral("Snapvane.desktop")});
        } else {
            QVERIFY(QFileInfo(EntryPath()).isDir());
            QVERIFY(!entry.Remove(QStringLiteral("Snapvane")));
        }
    }
};

QTEST_GUILESS_MAIN(TestAutorunEntry)
#include "tst_autorun_entry.moc"

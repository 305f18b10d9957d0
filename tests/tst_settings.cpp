// The table of settings: every key's name, default and kind, and reading a
// key by its kind. (What a first start writes is checked on the window.)
#include "common/AppError.h"
#include "settings/Conversions.h"
#include "settings/IniHelper.h"
#include "settings/Settings.h"
#include "settings/SettingsDefaults.h"
#include "settings/StorageSettings.h"
#include "support/TestFiles.h"

#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(Setting)

class TestSettings : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void namesDifferWhateverTheirCase();
    void defaultsReadAsTheirKind();
    void readsByKind_data();
    void readsByKind();
    void screenChoiceReadTolerantly_data();
    void screenChoiceReadTolerantly();
    void storageKeys_data();
    void storageKeys();
    void badTextReadsAsDefault_data();
    void badTextReadsAsDefault();

private:
    QTemporaryDir m_dir;
};

void TestSettings::init() {
    QVERIFY(m_dir.isValid());
    QFile::remove(m_dir.filePath(QStringLiteral("Config.ini")));
    SetConfigFilePathForTests(m_dir.filePath(QStringLiteral("Config.ini")));
}

void TestSettings::cleanup() {
    SetConfigFilePathForTests(QString());
}

void TestSettings::namesDifferWhateverTheirCase() {
    // The file matches names without regard to case: two keys whose names
    // differ only in case would share one line.
    QSet<QString> seen;
    for (const SettingInfo& info : AllSettings()) {
        const QString name = QString(info.name).toLower();
        QVERIFY2(!seen.contains(name), qPrintable(QString(info.name)));
        seen.insert(name);
        QCOMPARE(SettingName(info.key), QString(info.name));
    }
    QCOMPARE(seen.size(), qsizetype(AllSettings().size()));
}

void TestSettings::defaultsReadAsTheirKind() {
    // A default that its own kind cannot read would stop every first start.
    for (const SettingInfo& info : AllSettings()) {
        const QString def = SettingDefault(info.key);
        const QByteArray what = (QString(info.name) + QLatin1Char('=') + def).toUtf8();
        int number = 0;
        switch (info.kind) {
        case SettingKind::Text:
            break;
        case SettingKind::Integer:
        case SettingKind::IntegerText:
            QVERIFY2(TryStrToInt(def, number), what.constData());
            break;
        case SettingKind::Truth:
        case SettingKind::ExactTruth:
            QVERIFY2(def == QLatin1String("True") || def == QLatin1String("False"),
                     what.constData());
            break;
        case SettingKind::Colour:
            try {
                StringToColor(def);
            } catch (const EConvertError&) {
                QFAIL(what.constData());
            }
            break;
        case SettingKind::Style:
            QVERIFY2(def.isEmpty() || StyleFromName(def) != 0, what.constData());
            break;
        }
    }
}

void TestSettings::readsByKind_data() {
    QTest::addColumn<Setting>("key");
    QTest::addColumn<QString>("stored"); // a null text: the key is absent
    QTest::addColumn<QString>("read");   // the text, number or truth read; or the error

    QTest::newRow("absent text") << Setting::MarkName << QString() << "宋体";
    QTest::newRow("absent root") << Setting::RootSavePath << QString() << DefaultRootSavePath();
    QTest::newRow("empty text is no default") << Setting::MarkPreText << ""
                                              << "";
    QTest::newRow("absent integer") << Setting::MarkSize << QString() << "18";
    QTest::newRow("integer 0x1") << Setting::PicType << "0x1"
                                 << "1";
    QTest::newRow("integer abc reads its default") << Setting::MarkDate << "abc"
                                                   << "1";
    QTest::newRow("lenient truth -2") << Setting::AutoCapture << "-2"
                                      << "true";
    QTest::newRow("lenient truth FALSE") << Setting::AutoCapture << "FALSE"
                                         << "false";
    QTest::newRow("lenient truth yes") << Setting::AutoCapture << "yes"
                                       << "'yes' is not a valid boolean value";
    QTest::newRow("absent exact truth") << Setting::SysAutorun << QString() << "true";
    QTest::newRow("exact truth true") << Setting::SysAutorun << "true"
                                      << "false";
    QTest::newRow("exact truth 1") << Setting::IncludeCur << "1"
                                   << "false";
}

void TestSettings::readsByKind() {
    QFETCH(Setting, key);
    QFETCH(QString, stored);
    QFETCH(QString, read);
    if (!stored.isNull())
        QVERIFY(WriteAll(ConfigFilePath(),
                         Crlf({QStringLiteral("[Main]"), SettingName(key) + '=' + stored})));
    QString got;
    try {
        switch (Describe(key).kind) {
        case SettingKind::Integer:
            got = QString::number(ReadIntegerSetting(key));
            break;
        case SettingKind::Truth:
        case SettingKind::ExactTruth:
            got = ReadTruthSetting(key) ? QStringLiteral("true") : QStringLiteral("false");
            break;
        default:
            got = ReadSetting(key);
        }
    } catch (const EConvertError& e) {
        got = e.message();
    }
    QCOMPARE(got, read);
}

void TestSettings::screenChoiceReadTolerantly_data() {
    QTest::addColumn<QString>("stored"); // a null text: the key is absent
    QTest::addColumn<ScreenChoice>("read");
    QTest::addColumn<bool>("told"); // the value was wrong, and that is said

    QTest::newRow("absent") << QString() << ScreenChoice::Primary << false;
    QTest::newRow("0") << "0" << ScreenChoice::Primary << false;
    QTest::newRow("1") << "1" << ScreenChoice::All << false;
    QTest::newRow("2") << "2" << ScreenChoice::UnderPointer << false;
    QTest::newRow("0x2, as other numbers") << "0x2" << ScreenChoice::UnderPointer << false;
    QTest::newRow("3") << "3" << ScreenChoice::Primary << true;
    QTest::newRow("-1") << "-1" << ScreenChoice::Primary << true;
    QTest::newRow("abc") << "abc" << ScreenChoice::Primary << true;
    QTest::newRow("empty") << "" << ScreenChoice::Primary << true;
}

void TestSettings::screenChoiceReadTolerantly() {
    QFETCH(QString, stored);
    QFETCH(ScreenChoice, read);
    QFETCH(bool, told);
    if (!stored.isNull())
        QVERIFY(WriteAll(ConfigFilePath(), Crlf({QStringLiteral("[Main]"),
                                                 QStringLiteral("CaptureScreens=") + stored})));
    QString problem = QStringLiteral("left over");
    QCOMPARE(ReadScreenChoice(&problem), read);
    QCOMPARE(!problem.isEmpty(), told);
    if (told)
        QVERIFY2(problem.contains(QStringLiteral("CaptureScreens")), qPrintable(problem));
}

void TestSettings::storageKeys_data() {
    QTest::addColumn<QStringList>("lines"); // the file's lines after [Main]
    QTest::addColumn<QString>("read");      // keepDays maxStorageGB minFreeMB skip keepEvery
    QTest::addColumn<QStringList>("problems");

    QTest::newRow("absent: all off") << QStringList() << "0 0 0 false 10" << QStringList();
    QTest::newRow("set") << QStringList{"KeepDays=30", "MaxStorageGB=50", "MinFreeMB=500",
                                        "SkipUnchanged=True", "KeepEveryMinutes=1440"}
                         << "30 50 500 true 1440" << QStringList();
    QTest::newRow("unchecked stores 0")
        << QStringList{"KeepDays=0", "MaxStorageGB=0", "MinFreeMB=0", "SkipUnchanged=False"}
        << "0 0 0 false 10" << QStringList();
    // The same rules as the other stored numbers and switches.
    QTest::newRow("hex and a lenient truth")
        << QStringList{"MaxStorageGB=0x10", "SkipUnchanged=true"} << "0 16 0 true 10"
        << QStringList();
    QTest::newRow("out of range") << QStringList{"KeepDays=3651", "MaxStorageGB=-1",
                                                 "MinFreeMB=1048577", "KeepEveryMinutes=0"}
                                  << "0 0 0 false 10"
                                  << QStringList{"设置 KeepDays=3651 无效，已使用默认值 0",
                                                 "设置 MaxStorageGB=-1 无效，已使用默认值 0",
                                                 "设置 MinFreeMB=1048577 无效，已使用默认值 0",
                                                 "设置 KeepEveryMinutes=0 无效，已使用默认值 10"};
    QTest::newRow("no numbers, no truth")
        << QStringList{"KeepDays=30 days", "SkipUnchanged=yes", "KeepEveryMinutes="}
        << "0 0 0 false 10"
        << QStringList{"设置 KeepDays=30 days 无效，已使用默认值 0",
                       "设置 SkipUnchanged=yes 无效，已使用默认值 False",
                       "设置 KeepEveryMinutes= 无效，已使用默认值 10"};
    QTest::newRow("one bad key leaves the others")
        << QStringList{"KeepDays=7", "MaxStorageGB=abc", "MinFreeMB=100"} << "7 0 100 false 10"
        << QStringList{"设置 MaxStorageGB=abc 无效，已使用默认值 0"};
}

void TestSettings::storageKeys() {
    QFETCH(QStringList, lines);
    QFETCH(QString, read);
    QFETCH(QStringList, problems);
    QVERIFY(WriteAll(ConfigFilePath(), Crlf(QStringList{QStringLiteral("[Main]")} + lines)));
    QStringList told;
    const StorageSettings s = ReadStorageSettings(&told);
    QCOMPARE(QStringLiteral("%1 %2 %3 %4 %5")
                 .arg(s.keepDays)
                 .arg(s.maxStorageGB)
                 .arg(s.minFreeMB)
                 .arg(s.skipUnchanged ? "true" : "false")
                 .arg(s.keepEveryMinutes),
             read);
    QCOMPARE(told, problems);
    // Reading writes nothing back.
    QCOMPARE(ReadAll(ConfigFilePath()), Crlf(QStringList{QStringLiteral("[Main]")} + lines));
}

void TestSettings::badTextReadsAsDefault_data() {
    QTest::addColumn<Setting>("key");
    QTest::addColumn<QString>("stored"); // a null text: the key is absent
    QTest::addColumn<int>("read");
    QTest::addColumn<bool>("reported");

    QTest::newRow("truth absent") << Setting::PauseWhenLocked << QString() << 0 << false;
    QTest::newRow("truth True") << Setting::PauseWhenLocked << "True" << 1 << false;
    QTest::newRow("truth 1") << Setting::PauseWhenLocked << "1" << 1 << false;
    QTest::newRow("truth yes") << Setting::PauseWhenLocked << "yes" << 0 << true;
    QTest::newRow("truth empty") << Setting::PauseWhenLocked << "" << 0 << true;
    QTest::newRow("number absent") << Setting::PauseIdleMinutes << QString() << 0 << false;
    QTest::newRow("number 5") << Setting::PauseIdleMinutes << "5" << 5 << false;
    QTest::newRow("number with blanks") << Setting::PauseIdleMinutes << " 7 " << 7 << false;
    QTest::newRow("number at the top") << Setting::PauseIdleMinutes << "1440" << 1440 << false;
    QTest::newRow("number above the top") << Setting::PauseIdleMinutes << "1441" << 0 << true;
    QTest::newRow("number negative") << Setting::PauseIdleMinutes << "-3" << 0 << true;
    QTest::newRow("number text") << Setting::PauseIdleMinutes << "ten" << 0 << true;
    // Each key's range is its own row of the table: 0 is a value only where
    // it turns the option off.
    QTest::newRow("off by 0") << Setting::KeepDays << "0" << 0 << false;
    QTest::newRow("top of another range") << Setting::MinFreeMB << "1048576" << 1048576 << false;
    QTest::newRow("above another range") << Setting::KeepDays << "3651" << 0 << true;
    QTest::newRow("0 where it is no off") << Setting::KeepEveryMinutes << "0" << 10 << true;
    QTest::newRow("default of its own") << Setting::KeepEveryMinutes << "x" << 10 << true;
    QTest::newRow("another truth") << Setting::SkipUnchanged << "maybe" << 0 << true;
}

void TestSettings::badTextReadsAsDefault() {
    QFETCH(Setting, key);
    QFETCH(QString, stored);
    QFETCH(int, read);
    QFETCH(bool, reported);
    if (!stored.isNull())
        QVERIFY(WriteAll(ConfigFilePath(),
                         Crlf({QStringLiteral("[Main]"), SettingName(key) + '=' + stored})));
    QStringList problems;
    const int got = Describe(key).kind == SettingKind::Truth
                        ? int(ReadTruthOrDefault(key, &problems))
                        : ReadNumberOrDefault(key, &problems);
    QCOMPARE(got, read);
    QCOMPARE(!problems.isEmpty(), reported);
    if (reported) {
        QCOMPARE(problems.size(), 1);
        QVERIFY2(problems.first().contains(SettingName(key) + '=' + stored),
                 qPrintable(problems.first()));
        // The default used is the one the line names.
        QVERIFY2(problems.first().endsWith(SettingDefault(key)), qPrintable(problems.first()));
    }
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"

#include "capture/DateTimeFormat.h"
#include "common/AppError.h"

#include <QtTest>

class TestDateTimeFormat : public QObject {
    Q_OBJECT

private:
    static FormatSettings Separators(QChar date, QChar time) {
        FormatSettings fs;
        fs.dateSeparator = date;
        fs.timeSeparator = time;
        return fs;
    }

private slots:
    void patterns_data();
    void patterns();
    void generalForm_data();
    void generalForm();
    void parses_data();
    void parses();
    void rejects_data();
    void rejects();
    void sentinel();
};

void TestDateTimeFormat::patterns_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QDateTime>("dt");
    QTest::addColumn<QChar>("dateSep");
    QTest::addColumn<QChar>("timeSep");
    QTest::addColumn<QString>("expected");

    const QDateTime morning(QDate(2015, 3, 7), QTime(8, 4, 9));
    const QDateTime afternoon(QDate(2015, 12, 22), QTime(14, 35, 59));
    const QChar dash('-'), colon(':'), slash('/'), dot('.');

    // The watermark lists, with the separators forced at start-up.
    QTest::newRow("yyyy-M-d") << "yyyy-M-d" << morning << dash << colon << "2015-3-7";
    QTest::newRow("yyyy.M.d") << "yyyy.M.d" << morning << dash << colon << "2015.3.7";
    QTest::newRow("yyyy/M/d") << "yyyy/M/d" << morning << dash << colon << "2015-3-7";
    QTest::newRow("yyyy-MM-dd") << "yyyy-MM-dd" << morning << dash << colon << "2015-03-07";
    QTest::newRow("yyyy.MM.dd") << "yyyy.MM.dd" << morning << dash << colon << "2015.03.07";
    QTest::newRow("yyyy/MM/dd") << "yyyy/MM/dd" << morning << dash << colon << "2015-03-07";
    QTest::newRow("yyyy年M月d日") << "yyyy年M月d日" << morning << dash << colon << "2015年3月7日";
    QTest::newRow("yyyy年MM月dd日")
        << "yyyy年MM月dd日" << morning << dash << colon << "2015年03月07日";
    QTest::newRow("HH:mm:ss") << "HH:mm:ss" << morning << dash << colon << "08:04:09";
    QTest::newRow("HH时mm分ss秒") << "HH时mm分ss秒" << morning << dash << colon << "08时04分09秒";
    QTest::newRow("clock") << "yyyy-MM-dd hh:mm:ss" << afternoon << dash << colon
                           << "2015-12-22 14:35:59";

    // The placeholders follow the settings; literal punctuation does not.
    QTest::newRow("slash is the date separator")
        << "yyyy/M/d" << morning << dot << colon << "2015.3.7";
    QTest::newRow("slash kept as slash") << "yyyy/M/d" << morning << slash << colon << "2015/3/7";
    QTest::newRow("colon is the time separator")
        << "HH:mm:ss" << morning << dash << dot << "08.04.09";
    QTest::newRow("literal dash ignores separator")
        << "yyyy-M-d" << morning << slash << colon << "2015-3-7";

    // Minutes or month.
    QTest::newRow("mm without hour is month") << "d.mm" << morning << dash << colon << "7.03";
    QTest::newRow("m after H is minute") << "H:m" << morning << dash << colon << "8:4";
    QTest::newRow("mm after a later letter is month")
        << "HH:mm:ss mm" << morning << dash << colon << "08:04:09 03";
    QTest::newRow("lower-case hour letter") << "hh时mm" << afternoon << dash << colon << "14时35";

    // Widths and the 24-hour clock.
    QTest::newRow("no leading zeros") << "H:m:s d/M" << morning << dash << colon << "8:4:9 7-3";
    QTest::newRow("24-hour") << "HH" << afternoon << dash << colon << "14";
    QTest::newRow("midnight hour")
        << "HH:mm:ss" << QDateTime(QDate(2015, 3, 7), QTime(0, 0)) << dash << colon << "00:00:00";
    QTest::newRow("two-digit year") << "yy" << morning << dash << colon << "15";
    QTest::newRow("early year padded")
        << "yyyy" << QDateTime(QDate(987, 6, 5), QTime(1, 2, 3)) << dash << colon << "0987";
}

void TestDateTimeFormat::patterns() {
    QFETCH(QString, pattern);
    QFETCH(QDateTime, dt);
    QFETCH(QChar, dateSep);
    QFETCH(QChar, timeSep);
    QFETCH(QString, expected);
    QCOMPARE(FormatDateTime(pattern, dt, Separators(dateSep, timeSep)), expected);
}

void TestDateTimeFormat::generalForm_data() {
    QTest::addColumn<QDateTime>("dt");
    QTest::addColumn<QString>("shortDate");
    QTest::addColumn<QChar>("dateSep");
    QTest::addColumn<QString>("expected");

    QTest::newRow("midnight: date alone")
        << QDateTime(QDate(1990, 1, 1), QTime(0, 0)) << "yyyy-MM-dd" << QChar('-') << "1990-01-01";
    QTest::newRow("with a time") << QDateTime(QDate(2015, 3, 7), QTime(8, 4, 9)) << "yyyy-MM-dd"
                                 << QChar('-') << "2015-03-07 08:04:09";
    QTest::newRow("a millisecond past midnight")
        << QDateTime(QDate(2015, 3, 7), QTime(0, 0, 0, 1)) << "yyyy-MM-dd" << QChar('-')
        << "2015-03-07 00:00:00";
    QTest::newRow("other short date")
        << QDateTime(QDate(2015, 3, 7), QTime(0, 0)) << "d/M/yyyy" << QChar('.') << "7.3.2015";
}

void TestDateTimeFormat::generalForm() {
    QFETCH(QDateTime, dt);
    QFETCH(QString, shortDate);
    QFETCH(QChar, dateSep);
    QFETCH(QString, expected);
    FormatSettings fs;
    fs.shortDateFormat = shortDate;
    fs.dateSeparator = dateSep;
    QCOMPARE(FormatDateTime(QString(), dt, fs), expected);
}

void TestDateTimeFormat::parses_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");

    QTest::newRow("sentinel") << "1990-01-01 00:00:00" << QDateTime(QDate(1990, 1, 1), QTime(0, 0));
    QTest::newRow("no zeros") << "2015-3-7 8:4:9" << QDateTime(QDate(2015, 3, 7), QTime(8, 4, 9));
    QTest::newRow("date alone") << "2015-03-07" << QDateTime(QDate(2015, 3, 7), QTime(0, 0));
    QTest::newRow("blanks around")
        << "  2015-03-07 23:59:59 " << QDateTime(QDate(2015, 3, 7), QTime(23, 59, 59));
    QTest::newRow("milliseconds") << "2015-03-07 08:04:09.250"
                                  << QDateTime(QDate(2015, 3, 7), QTime(8, 4, 9, 250));
    QTest::newRow("leap day") << "2016-02-29 00:00:00"
                              << QDateTime(QDate(2016, 2, 29), QTime(0, 0));
}

void TestDateTimeFormat::parses() {
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    QCOMPARE(StrToDateTime(text, FormatSettings()), expected);
}

void TestDateTimeFormat::rejects_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shortDate");
    QTest::addColumn<QChar>("dateSep");
    QTest::addColumn<QChar>("timeSep");

    const QString ymd = QStringLiteral("yyyy-MM-dd");
    const QString sentinel = QStringLiteral("1990-01-01 00:00:00");
    // The sentinel's text reads only with year-month-day, "-" and ":".
    QTest::newRow("slash date separator") << sentinel << "yyyy/MM/dd" << QChar('/') << QChar(':');
    QTest::newRow("dot time separator") << sentinel << ymd << QChar('-') << QChar('.');
    QTest::newRow("day first") << sentinel << "dd-MM-yyyy" << QChar('-') << QChar(':');
    QTest::newRow("month first") << sentinel << "M-d-yyyy" << QChar('-') << QChar(':');
    // Texts that are no date-time at all.
    QTest::newRow("empty") << "" << ymd << QChar('-') << QChar(':');
    QTest::newRow("words") << "yesterday" << ymd << QChar('-') << QChar(':');
    QTest::newRow("month 13") << "1990-13-01 00:00:00" << ymd << QChar('-') << QChar(':');
    QTest::newRow("30 February") << "1990-02-30 00:00:00" << ymd << QChar('-') << QChar(':');
    QTest::newRow("hour 24") << "1990-01-01 24:00:00" << ymd << QChar('-') << QChar(':');
    QTest::newRow("minute 60") << "1990-01-01 00:60:00" << ymd << QChar('-') << QChar(':');
    QTest::newRow("trailing text") << "1990-01-01 00:00:00 x" << ymd << QChar('-') << QChar(':');
    QTest::newRow("signed field") << "1990-+1-01" << ymd << QChar('-') << QChar(':');
}

void TestDateTimeFormat::rejects() {
    QFETCH(QString, text);
    QFETCH(QString, shortDate);
    QFETCH(QChar, dateSep);
    QFETCH(QChar, timeSep);
    FormatSettings fs;
    fs.shortDateFormat = shortDate;
    fs.dateSeparator = dateSep;
    fs.timeSeparator = timeSep;
    try {
        StrToDateTime(text, fs);
        QFAIL("no error");
    } catch (const EConvertError& e) {
        QCOMPARE(e.message(), QStringLiteral("''%1'' is not a valid date and time").arg(text));
    }
}

void TestDateTimeFormat::sentinel() {
    const FormatSettings fs;
    const QDateTime s = ShotTimeSentinel(fs);
    QCOMPARE(s, QDateTime(QDate(1990, 1, 1), QTime(0, 0)));
    QCOMPARE(s.timeSpec(), Qt::LocalTime);
    // The general form of the sentinel, as a watermark without a pattern shows it.
    QCOMPARE(FormatDateTime(QString(), s, fs), QStringLiteral("1990-01-01"));

    FormatSettings slashes;
    slashes.dateSeparator = QLatin1Char('/');
    QVERIFY_THROWS_EXCEPTION(EConvertError, ShotTimeSentinel(slashes));
}

QTEST_GUILESS_MAIN(TestDateTimeFormat)
#include "tst_datetimeformat.moc"

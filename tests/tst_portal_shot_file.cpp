// Which files returned by a screenshot portal are removed after reading:
// only a regular file of ours directly inside a folder portals write into.

#include "desktop/wayland/PortalShotFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestPortalShotFile : public QObject {
    Q_OBJECT

private slots:
    void init();
    void removes_data();
    void removes();
    void allowedFolderReachedThroughLink();

private:
    void Touch(const QString& path);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_shots; // a folder portals write into
    QString m_other; // one they do not
};

void TestPortalShotFile::Touch(const QString& path) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("png");
}

void TestPortalShotFile::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_shots = m_dir->filePath(QStringLiteral("shots"));
    m_other = m_dir->filePath(QStringLiteral("other"));
    QVERIFY(QDir().mkpath(m_shots + QStringLiteral("/sub")));
    QVERIFY(QDir().mkpath(m_other));
}

void TestPortalShotFile::removes_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("uri");
    QTest::addColumn<bool>("removed");
    // Paths are relative to the temporary folder; "setup" says what stands there.
    QTest::newRow("picture in the folder") << "file"
                                           << "shots/Screenshot.png" << true;
    QTest::newRow("one level down") << "file"
                                    << "shots/sub/Screenshot.png" << false;
    QTest::newRow("another folder") << "file"
                                    << "other/Screenshot.png" << false;
    QTest::newRow("dot-dot out of the folder") << "file"
                                               << "shots/../other/Screenshot.png" << false;
    QTest::newRow("dot-dot staying inside") << "file"
                                            << "shots/sub/../Screenshot.png" << false;
    QTest::newRow("link to a file elsewhere") << "link"
                                              << "shots/Screenshot.png" << false;
    QTest::newRow("a folder") << "folder"
                              << "shots/Screenshot.png" << false;
    QTest::newRow("hidden file") << "file"
                                 << "shots/.bashrc" << false;
    QTest::newRow("missing") << "none"
                             << "shots/Screenshot.png" << false;
    QTest::newRow("not a local file") << "file"
                                      << "http:shots/Screenshot.png" << false;
}

void TestPortalShotFile::removes() {
    QFETCH(QString, setup);
    QFETCH(QString, uri);
    QFETCH(bool, removed);
    const bool remote = uri.startsWith(QStringLiteral("http:"));
    const QString relative = remote ? uri.mid(5) : uri;
    const QString path = m_dir->path() + QLatin1Char('/') + relative;
    const QString target = m_other + QStringLiteral("/victim.png");
    Touch(target);
    if (setup == QStringLiteral("file"))
        Touch(QDir::cleanPath(path));
    else if (setup == QStringLiteral("link"))
        QVERIFY(QFile::link(target, path));
    else if (setup == QStringLiteral("folder"))
        QVERIFY(QDir().mkpath(path));

    const QUrl url =
        remote ? QUrl(QStringLiteral("http://localhost") + path) : QUrl::fromLocalFile(path);
    const PortalShotFile file(url, {m_shots});
    QCOMPARE(file.WhyKept().isEmpty(), removed);
    QCOMPARE(file.Remove(), removed);
    if (removed)
        QVERIFY(!QFileInfo::exists(path));
    else if (setup != QStringLiteral("none") && !remote)
        QVERIFY(QFileInfo::exists(path) || QFileInfo(path).isSymLink());
    // Whatever the answer, what a link points to is never touched.
    QVERIFY(QFileInfo::exists(target));
}

void TestPortalShotFile::allowedFolderReachedThroughLink() {
    // The folder is compared with its links resolved: a file in the real
    // folder named through a link to it is the same file.
    const QString alias = m_dir->filePath(QStringLiteral("alias"));
    QVERIFY(QFile::link(m_shots, alias));
    Touch(m_shots + QStringLiteral("/Screenshot.png"));
    const PortalShotFile file(QUrl::fromLocalFile(alias + QStringLiteral("/Screenshot.png")),
                              {m_shots});
    QVERIFY2(file.WhyKept().isEmpty(), qPrintable(file.WhyKept()));
    QVERIFY(file.Remove());
    QVERIFY(!QFileInfo::exists(m_shots + QStringLiteral("/Screenshot.png")));
}

QTEST_GUILESS_MAIN(TestPortalShotFile)
#include "tst_portal_shot_file.moc"

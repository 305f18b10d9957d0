// Qt's own texts (standard buttons, dialogs, the edits' context menu) are
// Chinese once the program's application object is set up, whatever the
// user's locale.
#include "app/Application.h"

#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

class TestTranslations : public QObject {
    Q_OBJECT
private slots:
    void qtTexts_data();
    void qtTexts();
    void standardButtons();
};

void TestTranslations::qtTexts_data() {
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("chinese");
    QTest::newRow("OK") << "QPlatformTheme"
                        << "OK"
                        << "确定";
    QTest::newRow("Cancel") << "QPlatformTheme"
                            << "Cancel"
                            << "取消";
    QTest::newRow("colour dialog") << "QColorDialog"
                                   << "&Basic colors"
                                   << "基本颜色(&B)";
    QTest::newRow("folder picker") << "QFileDialog"
                                   << "Files of type:"
                                   << "文件类型：";
    QTest::newRow("font dialog") << "QFontDialog"
                                 << "Font st&yle"
                                 << "字体风格(&Y)";
    QTest::newRow("context menu") << "QLineEdit"
                                  << "Select All"
                                  << "全选";
}

void TestTranslations::qtTexts() {
    QFETCH(QString, context);
    QFETCH(QString, source);
    QFETCH(QString, chinese);
    QCOMPARE(
        QCoreApplication::translate(context.toLatin1().constData(), source.toLatin1().constData()),
        chinese);
}

void TestTranslations::standardButtons() {
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QCOMPARE(box.button(QDialogButtonBox::Ok)->text(), QStringLiteral("确定"));
    QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
    QMessageBox message(QMessageBox::Critical, QString(), QStringLiteral("x"), QMessageBox::Ok);
    QCOMPARE(message.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
}

int main(int argc, char** argv) {
    // A user whose locale is not Chinese.
    qputenv("LC_ALL", "C");
    qputenv("LANGUAGE", "en");
    Application app(argc, argv);
    TestTranslations test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_translations.moc"

// The main window on fakes: first start, loading stored settings, the
// window's own rules and the settings its handlers keep.
#include "app/Countdown.h"
#include "app/ufrmMain.h"
#include "capture/JpegEncoder.h"
#include "capture/ShotBitmap.h"
#include "settings/IniHelper.h"
#include "settings/Settings.h"
#include "support/TestFiles.h"
#include "support/TestSupport.h"
#include "ui/ImageLabel.h"
#include "ui/StatusPanel.h"
#include "ui/UpDown.h"
#include "ui/ufrmBigImg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolTip>

struct Window {
    static bool Released(TfrmMain& w) { return w.Shots().Closed(); }
    static QString RootPath(TfrmMain& w) { return w.RootPath(); }
};

namespace {

// "name=value" probes of what a control shows: an edit's or label's text, a
// list's text, a check box's state ("checked"/"unchecked").
QString shown(TfrmMain& w, const QString& name) {
    QObject* o = w.findChild<QObject*>(name);
    if (!o)
        return QStringLiteral("<no %1>").arg(name);
    if (auto* e = qobject_cast<QLineEdit*>(o))
        return e->text();
    if (auto* l = qobject_cast<QLabel*>(o))
        return l->text();
    if (auto* c = qobject_cast<QComboBox*>(o))
        return QString::number(c->currentIndex()) + QLatin1Char(':') + c->currentText();
    if (auto* b = qobject_cast<QCheckBox*>(o))
        return b->isChecked() ? QStringLiteral("checked") : QStringLiteral("unchecked");
    if (auto* t = qobject_cast<QTimer*>(o))
        return t->isActive() ? QStringLiteral("running") : QStringLiteral("stopped");
    return QStringLiteral("<unreadable %1>").arg(name);
}

// The six edits that take digits only.
QList<QLineEdit*> numericEdits(TfrmMain& w) {
    return {Control<QLineEdit>(w, "edtInterval"),   Control<QLineEdit>(w, "edtPicQuality"),
            Control<QLineEdit>(w, "edtMarkHorPix"), Control<QLineEdit>(w, "edtMarkVerPix"),
            Control<QLineEdit>(w, "edtHotKeyShow"), Control<QLineEdit>(w, "edtHotKeyCapture")};
}

} // namespace

class TestWindow : public QObject {
    Q_OBJECT
private slots:
    void firstStartWritesDefaults();
    void windowShape();
    void loadingStoredValues_data();
    void loadingStoredValues();
    void storedValueEqualToCreationRunsNoHandler();
    void refusedAutorunEndsLoading();
    void failedSettingsWriteIsReported();
    void rootPathIsTrimmed();
    void fontDialogStoresOnlyAChange();
    void keyFilter_data();
    void keyFilter();
    void editingKeysPass_data();
    void editingKeysPass();
    void focusOrder_data();
    void focusOrder();
    void upDownSteps_data();
    void upDownSteps();
    void numeralStaysCentred();
    void numeralLiesBeneathControls();
    void clockShowsDateAndTime();
    void longMessageShowsItsBeginning();
    void autorunFollowsTheBox();
    void userFormatsForcedAtStart_data();
    void userFormatsForcedAtStart();
    void memoryTrimEveryTenthTick();
    void closingEndsEverything();
    void screenChoiceRow();
};

void TestWindow::firstStartWritesDefaults() {
    WindowFixture fx;
    auto w = fx.MakeWindow();
    QVERIFY2(fx.errors.isEmpty(), qPrintable(fx.errors.join('\n')));

    // The keys the table says a first start writes, in its order, each with
    // its default; nothing else.
    QStringList lines{QLatin1Char('[') + SettingsSection() + QLatin1Char(']')};
    for (const SettingInfo& info : AllSettings()) {
        if (info.firstStart == FirstStart::Writes)
            lines << QString(info.name) + QLatin1Char('=') + SettingDefault(info.key);
    }
    QCOMPARE(fx.ConfigBytes(), Crlf(lines));
    QCOMPARE(fx.fakes.autorun->entries.value(QStringLiteral("Snapvane")),
             QCoreApplication::applicationFilePath());

    const auto def = [](Setting key) { return SettingDefault(key); };
    const auto box = [&def](Setting key) {
        return def(key) == QLatin1String("True") ? QStringLiteral("checked")
                                                 : QStringLiteral("unchecked");
    };
    const QStringList probes = {
        QStringLiteral("edtRootSavePath=") + def(Setting::RootSavePath),
        QStringLiteral("edtInterval=") + def(Setting::Interval),
        QStringLiteral("lblInterval=") + def(Setting::Interval),
        QStringLiteral("cbbPicType=") + def(Setting::PicType) + QStringLiteral(":.jpg"),
        QStringLiteral("edtPicQuality=") + def(Setting::PicQuality),
        QStringLiteral("edtMarkPreText=") + def(Setting::MarkPreText),
        QStringLiteral("edtMarkSufText=") + def(Setting::MarkSufText),
        QStringLiteral("cbMarkDate=") + def(Setting::MarkDate) + QStringLiteral(":yyyy-M-d"),
        QStringLiteral("cbMarkTime=") + def(Setting::MarkTime) + QStringLiteral(":HH:mm:ss"),
        QStringLiteral("cbMarkPosition=") + def(Setting::MarkPosition) + QStringLiteral(":上左"),
        QStringLiteral("edtMarkHorPix=") + def(Setting::MarkHorPix),
        QStringLiteral("edtMarkVerPix=") + def(Setting::MarkVerPix),
        QStringLiteral("edtHotKeyShow=") + def(Setting::HotKeyShow),
        QStringLiteral("edtHotKeyCapture=") + def(Setting::HotKeyCapture),
        QStringLiteral("chkIncludeCur=") + box(Setting::IncludeCur),
        QStringLiteral("ckbSysAutorun=") + box(Setting::SysAutorun),
        QStringLiteral("cbbCaptureScreens=") + def(Setting::CaptureScreens) +
            QStringLiteral(":主屏幕"),
        QStringLiteral("tmrInterval=running"),
    };
    for (const QString& p : probes) {
        const int eq = int(p.indexOf(QLatin1Char('=')));
        QCOMPARE(shown(*w, p.left(eq)), p.mid(eq + 1));
    }
    QCOMPARE(w->ControlImageIndex(), 1);
    QCOMPARE(Control<QPushButton>(*w, "btnControl")->toolTip(),
             QStringLiteral("点击【停止】自动截屏！"));
    const MarkFont font{def(Setting::MarkName), StyleFromName(def(Setting::MarkStyle)),
                        StrToInt(def(Setting::MarkSize)), StringToColor(def(Setting::MarkColor))};
    QCOMPARE(w->Mark().WatermarkFont(), font);
    QCOMPARE(Control<QTabWidget>(*w, "pgc1")->currentWidget(), Control<QWidget>(*w, "tsSavePath"));
    QCOMPARE(Window::RootPath(*w), def(Setting::RootSavePath));
    // Before any shot the preview shows the clock's date and the time 00:00:00.
    QCOMPARE(Control<QLabel>(*w, "lblFullMarkText")->text(),
             QStringLiteral(" 2015-12-22 00:00:00 "));
    // The font and colour dialogs open on the watermark's (both cancelled).
    w->Mark().btnMarkFontClick();
    w->Mark().btnMarkColorClick();
    QCOMPARE(fx.fakes.dialogs->fontsOpenedOn, QList<MarkFont>{w->Mark().WatermarkFont()});
    QCOMPARE(fx.fakes.dialogs->colorsOpenedOn, QList<TColor>{font.color});
}

void TestWindow::windowShape() {
    WindowFixture fx;
    auto w = fx.MakeWindow();
    QCOMPARE(w->windowTitle(), QStringLiteral("青禾快照 Z2015.12"));
    QCOMPARE(w->size(), QSize(494, 472));
    QCOMPARE(w->minimumSize(), w->maximumSize());
    QVERIFY(!(w->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(w->windowFlags() & Qt::WindowMinimizeButtonHint);
    QStringList tabs;
    for (int i = 0; i < Control<QTabWidget>(*w, "pgc1")->count(); ++i)
        tabs << Control<QTabWidget>(*w, "pgc1")->tabText(i);
    // The five tabs in their places, and our privacy options after them.
    QCOMPARE(tabs, (QStringList{QStringLiteral("保存目录"), QStringLiteral("图片质量"),
                                QStringLiteral("水印设置"), QStringLiteral("全局热键"),
                                QStringLiteral("更多选项"), QStringLiteral("隐私保护")}));
    QCOMPARE(Control<QPushButton>(*w, "btnControl")->geometry(), QRect(350, 311, 139, 139));
    QCOMPARE(Control<QLineEdit>(*w, "edtInterval")->geometry(), QRect(5, 327, 93, 24));
    QCOMPARE(Control<UpDown>(*w, "udInterval")->geometry(), QRect(98, 327, 16, 24));
    QCOMPARE(Control<UpDown>(*w, "udMarkVerPix")->geometry(), QRect(449, 198, 16, 24));
    QCOMPARE(Control<QComboBox>(*w, "cbMarkDate")->count(), 9);
    QCOMPARE(Control<QComboBox>(*w, "cbMarkPosition")->itemText(6), QStringLiteral("下右"));
    // Of the original controls, only two carry hints.
    QCOMPARE(Control<QPushButton>(*w, "btnCap")->toolTip(), QString());
    QCOMPARE(Control<ImageLabel>(*w, "img1")->toolTip(), QStringLiteral("点击看大图"));
    // The declared colours stand without any style sheet.
    QCOMPARE(w->palette().color(QPalette::Window), QColor(0x2D, 0x25, 0x25));
    QCOMPARE(Control<QLineEdit>(*w, "edtInterval")->palette().color(QPalette::Base),
             QColor(Qt::black));
    QCOMPARE(Control<QLineEdit>(*w, "edtInterval")->palette().color(QPalette::Text),
             QColor(0x99, 0x89, 0x89));
    QCOMPARE(Control<QComboBox>(*w, "cbMarkDate")->palette().color(QPalette::Text),
             QColor(0x87, 0x86, 0x86));
}

void TestWindow::loadingStoredValues_data() {
    QTest::addColumn<QStringList>("config");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("probes");

    QTest::newRow("AutoCapture yes stops at the truth value")
        << QStringList{"RootSavePath=/r/", "AutoCapture=yes", "Interval=30"}
        << "'yes' is not a valid boolean value"
        << QStringList{"edtRootSavePath=/r/", "edtInterval=10", "chkIncludeCur=unchecked",
                       "tmrInterval=stopped"};
    QTest::newRow("AutoCapture -2 runs")
        << QStringList{"AutoCapture=-2"} << "" << QStringList{"tmrInterval=running"};
    QTest::newRow("AutoCapture FALSE stops")
        << QStringList{"AutoCapture=FALSE"} << "" << QStringList{"tmrInterval=stopped"};
    QTest::newRow("Interval abc is shown, then stops loading")
        << QStringList{"Interval=abc"} << "''abc'' is not a valid integer value"
        << QStringList{"edtInterval=abc", "lblInterval=abc", "tmrInterval=stopped",
                       "edtPicQuality=0"};
    QTest::newRow("MarkColor red stops before the anchor")
        << QStringList{"MarkColor=red", "MarkPosition=3", "HotKeyShow=5"}
        << "''red'' is not a valid integer value"
        << QStringList{"cbMarkPosition=-1:", "edtHotKeyShow=3", "ckbSysAutorun=unchecked",
                       "chkIncludeCur=unchecked"};
    QTest::newRow("SysAutorun true is not True")
        << QStringList{"SysAutorun=true", "IncludeCur=TRUE"} << ""
        << QStringList{"ckbSysAutorun=unchecked", "chkIncludeCur=unchecked"};
    QTest::newRow("PicType 7 selects nothing")
        << QStringList{"PicType=7"} << "" << QStringList{"cbbPicType=-1:"};
    QTest::newRow("PicType abc reads 0")
        << QStringList{"PicType=abc"} << "" << QStringList{"cbbPicType=0:.jpg"};
    QTest::newRow("PicType 0x1 reads 1")
        << QStringList{"PicType=0x1"} << "" << QStringList{"cbbPicType=1:.png"};
    QTest::newRow("CaptureScreens 2")
        << QStringList{"CaptureScreens=2"} << "" << QStringList{"cbbCaptureScreens=2:鼠标所在屏幕"};
    QTest::newRow("CaptureScreens 7 takes the primary")
        << QStringList{"CaptureScreens=7"} << "" << QStringList{"cbbCaptureScreens=0:主屏幕"};
    QTest::newRow("empty root stays empty")
        << QStringList{"RootSavePath="} << "" << QStringList{"edtRootSavePath="};
    QTest::newRow("margins and position")
        << QStringList{"MarkHorPix=-10", "MarkVerPix=25", "MarkPosition=6", "MarkDate=8"} << ""
        << QStringList{"edtMarkHorPix=-10", "edtMarkVerPix=25", "cbMarkPosition=6:下右",
                       "cbMarkDate=8:yyyy年MM月dd日"};
    QTest::newRow("a margin that is no number")
        << QStringList{"MarkHorPix=a5"} << "''a5'' is not a valid integer value"
        << QStringList{"edtMarkHorPix=a5", "edtMarkVerPix=0", "edtHotKeyShow=3"};
}

void TestWindow::loadingStoredValues() {
    QFETCH(QStringList, config);
    QFETCH(QString, error);
    QFETCH(QStringList, probes);
    WindowFixture fx;
    fx.WriteConfig(config);
    auto w = fx.MakeWindow();
    if (error.isEmpty())
        QVERIFY2(fx.errors.isEmpty(), qPrintable(fx.errors.join('\n')));
    else
        QVERIFY2(fx.errors.contains(error), qPrintable(fx.errors.join('\n')));
    for (const QString& p : probes) {
        const int eq = int(p.indexOf(QLatin1Char('=')));
        QCOMPARE(shown(*w, p.left(eq)), p.mid(eq + 1));
    }
}

void TestWindow::storedValueEqualToCreationRunsNoHandler() {
    WindowFixture fx;
    fx.WriteConfig({QStringLiteral("MarkHorPix=0"), QStringLiteral("MarkStyle=fsBold"),
                    QStringLiteral("MarkColor=$000080FF")});
    auto w = fx.MakeWindow();
    // "0" equals the edit's text at creation: nothing is written back, and the
    // stored lines keep their places.
    const QByteArray bytes = fx.ConfigBytes();
    QVERIFY(bytes.startsWith("[Main]\r\nMarkHorPix=0\r\nMarkStyle=fsBold\r\n"));
    QCOMPARE(bytes.count("MarkHorPix="), 1);
    QCOMPARE(w->Mark().WatermarkFont().styles, int(fsBold));
    QCOMPARE(w->Mark().WatermarkFont().color, 0x000080FF);
    QVERIFY(Control<QLabel>(*w, "lblFullMarkText")->font().bold());
}

void TestWindow::fontDialogStoresOnlyAChange() {
    WindowFixture fx;
    fx.WriteConfig({QStringLiteral("MarkName=宋体"), QStringLiteral("MarkStyle="),
                    QStringLiteral("MarkSize=18"), QStringLiteral("MarkColor=clRed")});
    auto w = fx.MakeWindow();
    // Cancelled: it only shows the font it opens on.
    w->Mark().btnMarkFontClick();
    const QByteArray before = fx.ConfigBytes();
    const MarkFont shown = fx.fakes.dialogs->fontsOpenedOn.last();
    QCOMPARE(shown, (MarkFont{QStringLiteral("宋体"), 0, 18, 0x0000FF}));

    // Confirmed as it opened: the file stays byte for byte.
    fx.fakes.dialogs->fonts.push_back(shown);
    w->Mark().btnMarkFontClick();
    QCOMPARE(fx.ConfigBytes(), before);
    QCOMPARE(w->Mark().WatermarkFont(), shown);

    // A real change stores all four keys.
    MarkFont bold = shown;
    bold.styles = fsBold | fsItalic;
    bold.size = 20;
    fx.fakes.dialogs->fonts.push_back(bold);
    w->Mark().btnMarkFontClick();
    QCOMPARE(StoredSetting("MarkName"), QStringLiteral("宋体"));
    QCOMPARE(StoredSetting("MarkStyle"), QStringLiteral("fsBold"));
    QCOMPARE(StoredSetting("MarkSize"), QStringLiteral("20"));
    QCOMPARE(StoredSetting("MarkColor"), QStringLiteral("255"));
    QCOMPARE(w->Mark().WatermarkFont(), bold);
    QVERIFY(Control<QLabel>(*w, "lblFullMarkText")->font().italic());
}

void TestWindow::refusedAutorunEndsLoading() {
    WindowFixture fx;
    // The fake refuses from the first write on: build, then look at what the
    // loading did before the refusal.
    fx.WriteConfig({QStringLiteral("IncludeCur=True")});
    Platform p;
    auto autorun = std::make_unique<FakeAutorun>();
    autorun->refuse = true;
    auto w = std::make_unique<TfrmMain>(
        [&] {
            p.grabber = std::make_unique<FakeGrabber>();
            p.hotkeys = std::make_unique<FakeHotkeys>();
            p.autorun = std::move(autorun);
            p.shell = std::make_unique<FakeShell>();
            return std::move(p);
        }(),
        std::make_unique<FakeDialogs>());
    QVERIFY2(fx.errors.contains(QStringLiteral("Failed to set data for 'Snapvane'")),
             qPrintable(fx.errors.join('\n')));
    QVERIFY(fx.ConfigBytes().contains("SysAutorun=True\r\n"));
    QCOMPARE(shown(*w, QStringLiteral("chkIncludeCur")), QStringLiteral("unchecked"));
    // The rest of the start-up still ran.
    QCOMPARE(Control<QTabWidget>(*w, "pgc1")->currentWidget(), Control<QWidget>(*w, "tsSavePath"));
}

void TestWindow::failedSettingsWriteIsReported() {
    WindowFixture fx;
    auto w = fx.MakeWindow();
    // A file stands where the settings folder must be.
    QFile blocker(fx.Dir() + QStringLiteral("/blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString path = fx.Dir() + QStringLiteral("/blocker/Config.ini");
    SetConfigFilePathForTests(path);
    QTest::keyClicks(Control<QLineEdit>(*w, "edtMarkPreText"), QStringLiteral("A"));
    QCOMPARE(w->Message(), QStringLiteral("设置保存失败: ") + path);
    QCOMPARE(Control<QLineEdit>(*w, "edtMarkPreText")->text(),
             QStringLiteral("A")); // the control keeps its value
    QVERIFY(fx.errors.isEmpty());
}

void TestWindow::rootPathIsTrimmed() {
    WindowFixture fx;
    auto w = fx.MakeWindow();
    Control<QLineEdit>(*w, "edtRootSavePath")->clear();
    QTest::keyClicks(Control<QLineEdit>(*w, "edtRootSavePath"), QStringLiteral(" /data/shots/ "));
    QCOMPARE(Window::RootPath(*w), QStringLiteral("/data/shots/"));
    QCOMPARE(ReadIniString(QStringLiteral("Main"), QStringLiteral("RootSavePath"), QString()),
             QStringLiteral("/data/shots/"));
}

void TestWindow::keyFilter_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("result");
    QTest::newRow("digits pass") << "42"
                                 << "1042";
    QTest::newRow("letter, minus, point, blank vanish") << "a-. "
                                                        << "10";
    QTest::newRow("Chinese vanishes") << "五"
                                      << "10";
}

void TestWindow::keyFilter() {
    QFETCH(QString, typed);
    QFETCH(QString, result);
    WindowFixture fx;
    auto w = fx.MakeWindow();
    for (QLineEdit* e : numericEdits(*w)) {
        w->SetEditText(e, QStringLiteral("10"));
        e->setCursorPosition(int(e->text().size()));
        for (QChar c : typed) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(e, &press);
        }
        QCOMPARE(e->text(), result);
    }
    // The rule itself, for the characters it is given: Backspace passes, any
    // other control character does not. Keys that type nothing never reach
    // it (see editingKeysPass).
    QLineEdit* e = Control<QLineEdit>(*w, "edtInterval");
    QChar ctrlV(0x16);
    edtIntervalKeyPress(e, ctrlV);
    QVERIFY(ctrlV.isNull());
    QChar bs(8);
    edtIntervalKeyPress(e, bs);
    QCOMPARE(bs, QChar(8));
}

namespace {

// Keys as an X11 desktop delivers them, by name: Delete carries U+007F,
// Ctrl with a letter its control character; a single character types itself.
void pressKeys(QWidget* target, const QString& names) {
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        QString text;
    };
    const auto ctrl = [](char letter) {
        return Key{Qt::Key(Qt::Key_A + (letter - 'A')), Qt::ControlModifier,
                   QString(QChar(letter - 'A' + 1))};
    };
    const QHash<QString, Key> named = {
        {QStringLiteral("Home"), {Qt::Key_Home, Qt::NoModifier, QString()}},
        {QStringLiteral("End"), {Qt::Key_End, Qt::NoModifier, QString()}},
        {QStringLiteral("Left"), {Qt::Key_Left, Qt::NoModifier, QString()}},
        {QStringLiteral("Shift+Home"), {Qt::Key_Home, Qt::ShiftModifier, QString()}},
        {QStringLiteral("Delete"), {Qt::Key_Delete, Qt::NoModifier, QString(QChar(0x7F))}},
        {QStringLiteral("Backspace"), {Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b")}},
        {QStringLiteral("Ctrl+A"), ctrl('A')},
        {QStringLiteral("Ctrl+C"), ctrl('C')},
        {QStringLiteral("Ctrl+V"), ctrl('V')},
        {QStringLiteral("Ctrl+X"), ctrl('X')},
        {QStringLiteral("Ctrl+Z"), ctrl('Z')},
    };
    for (const QString& name : names.split(QLatin1Char(' '))) {
        Key k = named.value(name, {Qt::Key(name.at(0).toUpper().unicode()), Qt::NoModifier, name});
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, k.key, k.mods, k.text);
            QApplication::sendEvent(target, &event);
        }
    }
}

} // namespace

void TestWindow::editingKeysPass_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("result");
    // Each starts from "15" with the caret at the end.
    QTest::newRow("Home, Delete") << "Home Delete"
                                  << "5";
    QTest::newRow("Left, Delete") << "Left Delete"
                                  << "1";
    QTest::newRow("Backspace") << "Backspace"
                               << "1";
    QTest::newRow("Ctrl+A, then a digit replaces all") << "Ctrl+A 7"
                                                       << "7";
    QTest::newRow("Shift+Home, Ctrl+X, End, Ctrl+V twice") << "Shift+Home Ctrl+X End Ctrl+V Ctrl+V"
                                                           << "1515";
    QTest::newRow("Ctrl+A, Ctrl+C, End, Ctrl+V") << "Ctrl+A Ctrl+C End Ctrl+V"
                                                 << "1515";
    QTest::newRow("Ctrl+Z takes back a digit") << "3 Ctrl+Z"
                                               << "15";
    QTest::newRow("a letter among them still vanishes") << "Home x Delete"
                                                        << "5";
}

void TestWindow::editingKeysPass() {
    QFETCH(QString, keys);
    QFETCH(QString, result);
    WindowFixture fx;
    auto w = fx.MakeWindow();
    for (QLineEdit* e : numericEdits(*w)) {
        w->SetEditText(e, QStringLiteral("15"));
        e->setCursorPosition(2);
        pressKeys(e, keys);
        QCOMPARE(e->text(), result);
    }
}

void TestWindow::focusOrder_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<QStringList>("controls"); // the tab's own, after the tab bar
    // The storage options come after each tab's own controls; their numbers
    // are greyed, and passed over, while the options are off.
    QTest::newRow("保存目录") << 0 << QStringList{"edtRootSavePath",   "btnBrowserFolder",
                                                  "btnOpenRootFolder", "btnOpenTodayFolder",
                                                  "btnCleanTodayPic",  "chkKeepDays",
                                                  "chkMaxStorageGB",   "chkMinFreeMB"};
    QTest::newRow("图片质量") << 1
                              << QStringList{"cbbPicType", "edtPicQuality", "cbbCaptureScreens",
                                             "chkSkipUnchanged"};
    QTest::newRow("水印设置") << 2
                              << QStringList{"edtMarkPreText", "edtMarkSufText", "cbMarkDate",
                                             "cbMarkTime",     "edtMarkHorPix",  "edtMarkVerPix",
                                             "cbMarkPosition", "btnMarkColor",   "btnMarkFont"};
    QTest::newRow("全局热键") << 3 << QStringList{"edtHotKeyShow", "edtHotKeyCapture"};
    QTest::newRow("更多选项") << 4 << QStringList{"chkIncludeCur", "ckbSysAutorun"};
}

void TestWindow::focusOrder() {
    QFETCH(int, tab);
    QFETCH(QStringList, controls);
    WindowFixture fx;
    auto w = fx.MakeWindow();
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    Control<QTabWidget>(*w, "pgc1")->setCurrentIndex(tab);
    const QStringList ring =
        QStringList{"btnControl", "edtInterval", "btnCap", "btnExit", "pgc1"} + controls;
    const auto focused = [&w] {
        QWidget* f = QApplication::focusWidget();
        if (f && f == Control<QTabWidget>(*w, "pgc1")->tabBar())
            return QStringLiteral("pgc1");
        return f ? f->objectName() : QStringLiteral("<none>");
    };

    // Twice round, each way, from the big button.
    Control<QPushButton>(*w, "btnControl")->setFocus();
    QStringList forward;
    for (qsizetype i = 0; i < 2 * ring.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        forward << focused();
    }
    QCOMPARE(forward, (ring.mid(1) + ring + ring.mid(0, 1)));

    Control<QPushButton>(*w, "btnControl")->setFocus();
    QStringList backward;
    for (qsizetype i = 0; i < 2 * ring.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        backward << focused();
    }
    QStringList reversed(ring.rbegin(), ring.rend());
    QCOMPARE(backward, reversed + reversed);
}

void TestWindow::upDownSteps_data() {
    QTest::addColumn<QString>("updown");
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("steps");
    QTest::addColumn<QString>("result");
    QTest::newRow("999 up gives 1000, no grouping") << "udInterval"
                                                    << "999" << 1 << "1000";
    QTest::newRow("stops at 1") << "udInterval"
                                << "1" << -1 << "1";
    QTest::newRow("stops at the maximum") << "udInterval"
                                          << "10000000" << 1 << "10000000";
    QTest::newRow("typed 0 steps from the last position") << "udInterval"
                                                          << "0" << 1 << "16";
    QTest::newRow("negative margin from the arrows") << "udMarkHorPix"
                                                     << "0" << -1 << "-1";
    QTest::newRow("-999 down gives -1000") << "udMarkVerPix"
                                           << "-999" << -1 << "-1000";
    QTest::newRow("margin stops at -1000") << "udMarkVerPix"
                                           << "-1000" << -1 << "-1000";
    QTest::newRow("hotkey stops at 12") << "udHotKeyShow"
                                        << "12" << 1 << "12";
}

void TestWindow::upDownSteps() {
    QFETCH(QString, updown);
    QFETCH(QString, start);
    QFETCH(int, steps);
    QFETCH(QString, result);
    WindowFixture fx;
    auto w = fx.MakeWindow();
    auto* ud = w->findChild<UpDown*>(updown);
    QVERIFY(ud);
    QLineEdit* edit = w->findChild<QLineEdit*>(QStringLiteral("edt") + updown.mid(2));
    QVERIFY(edit);
    w->SetEditText(edit, start);
    for (int i = 0; i < std::abs(steps); ++i)
        steps > 0 ? ud->StepUp() : ud->StepDown();
    QCOMPARE(edit->text(), result);
    // The arrow keys in the edit step too, and the step runs the handler.
    w->SetEditText(Control<QLineEdit>(*w, "edtInterval"), QStringLiteral("5"));
    QTest::keyClick(Control<QLineEdit>(*w, "edtInterval"), Qt::Key_Up);
    QCOMPARE(Control<QLineEdit>(*w, "edtInterval")->text(), QStringLiteral("6"));
    QTest::keyClick(Control<QLineEdit>(*w, "edtInterval"), Qt::Key_Down);
    QTest::keyClick(Control<QLineEdit>(*w, "edtInterval"), Qt::Key_Down);
    QCOMPARE(Control<QLineEdit>(*w, "edtInterval")->text(), QStringLiteral("4"));
    QCOMPARE(ReadIniString(QStringLiteral("Main"), QStringLiteral("Interval"), QString()),
             QStringLiteral("4"));
}

void TestWindow::numeralStaysCentred() {
    WindowFixture fx;
    auto w = fx.MakeWindow();
    for (const QString& text :
         {QStringLiteral("7"), QStringLiteral("12345"), QStringLiteral("0")}) {
        w->SetEditText(Control<QLineEdit>(*w, "edtInterval"), text);
        QCOMPARE(Control<QLabel>(*w, "lblInterval")->text(), text);
        const int expected =
            (w->frameGeometry().width() - Control<QLabel>(*w, "lblInterval")->width()) / 2 - 20;
        QCOMPARE(Control<QLabel>(*w, "lblInterval")->x(), expected);
    }
    // A wider text gives a wider numeral further left.
    w->SetEditText(Control<QLineEdit>(*w, "edtInterval"), QStringLiteral("1"));
    const int narrowX = Control<QLabel>(*w, "lblInterval")->x();
    w->SetEditText(Control<QLineEdit>(*w, "edtInterval"), QStringLiteral("1000"));
    QVERIFY(Control<QLabel>(*w, "lblInterval")->x() < narrowX);
}

// Four digits reach over the interval edit, its up-down and the buttons;
// they stay on top and take the clicks there.
void TestWindow::numeralLiesBeneathControls() {
    WindowFixture fx;
    auto w = fx.MakeWindow();
    w->SetEditText(Control<QLineEdit>(*w, "edtInterval"), QStringLiteral("3600"));
    const QRect numeral = Control<QLabel>(*w, "lblInterval")->geometry();
    const QList<QWidget*> controls{
        Control<QLineEdit>(*w, "edtInterval"), Control<UpDown>(*w, "udInterval"),
        Control<QPushButton>(*w, "btnCap"), Control<QPushButton>(*w, "btnExit"),
        Control<QPushButton>(*w, "btnControl")};
    for (QWidget* control : controls) {
        const QRect overlap = control->geometry() & numeral;
        QVERIFY2(!overlap.isEmpty(), qPrintable(control->objectName()));
        QWidget* hit = w->childAt(overlap.center());
        QVERIFY2(hit && (hit == control || control->isAncestorOf(hit)),
                 qPrintable(control->objectName() + QStringLiteral(" is covered by ") +
                            (hit ? hit->objectName() : QStringLiteral("nothing"))));
    }
}

void TestWindow::clockShowsDateAndTime() {
    WindowFixture fx(QDateTime(QDate(2016, 1, 1), QTime(0, 0, 0)));
    auto w = fx.MakeWindow();
    QCOMPARE(Control<StatusPanel>(*w, "statusPanel0")->text(),
             QString()); // empty until the first tick
    w->tmrTimeTimer();
    QCOMPARE(Control<StatusPanel>(*w, "statusPanel0")->text(),
             QStringLiteral("时间: 2016-01-01 00:00:00"));
    fx.now = QDateTime(QDate(2015, 12, 22), QTime(9, 5, 3));
    w->tmrTimeTimer();
    QCOMPARE(Control<StatusPanel>(*w, "statusPanel0")->text(),
             QStringLiteral("时间: 2015-12-22 09:05:03"));
}

void TestWindow::longMessageShowsItsBeginning() {
    WindowFixture fx;
    auto w = fx.MakeWindow();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    StatusPanel* panel = Control<StatusPanel>(*w, "statusPanel1");
    const QRect place = panel->geometry();
    const auto askTip = [panel] {
        QHelpEvent help(QEvent::ToolTip, panel->rect().center(),
                        panel->mapToGlobal(panel->rect().center()));
        QApplication::sendEvent(panel, &help);
    };

    // A message that fits is centred and has no tooltip.
    w->SetMessage(QStringLiteral("全局热键设置成功！"));
    QVERIFY(!panel->Elided());
    askTip();
    QVERIFY(!QToolTip::isVisible());

    // One that does not fit starts where the panel starts, as the same
    // beginning alone would, left-aligned; the whole of it is the tooltip.
    const QString beginning = QStringLiteral("设置设置失败:");
    const QString text = beginning + QStringLiteral(" Ctrl+F4 已被其他程序占用") +
                         QStringLiteral(", 请换一个功能键").repeated(6);
    w->SetMessage(text);
    QCOMPARE(w->Message(), text);
    QVERIFY(panel->Elided());
    QCOMPARE(panel->geometry(), place); // the bar is not laid out anew
    const QImage shown = panel->grab().toImage();
    panel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    w->SetMessage(beginning);
    const QImage alone = panel->grab().toImage();
    panel->setAlignment(Qt::AlignCenter);
    const QRect head(0, 0, panel->fontMetrics().horizontalAdvance(beginning), panel->height());
    QCOMPARE(shown.copy(head), alone.copy(head));
    w->SetMessage(text);
    askTip();
    QVERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), text);

    // The clock's text keeps clear of its separator.
    w->tmrTimeTimer();
    QVERIFY(!Control<StatusPanel>(*w, "statusPanel0")->Elided());
    const int clockText = Control<StatusPanel>(*w, "statusPanel0")
                              ->fontMetrics()
                              .horizontalAdvance(Control<StatusPanel>(*w, "statusPanel0")->text());
    QVERIFY2((Control<StatusPanel>(*w, "statusPanel0")->width() - clockText) / 2 >= 6,
             qPrintable(QStringLiteral("%1 px of text in a %2 px panel")
                            .arg(clockText)
                            .arg(Control<StatusPanel>(*w, "statusPanel0")->width())));
}

void TestWindow::autorunFollowsTheBox() {
    WindowFixture fx;
    auto w = fx.MakeWindow();
    QVERIFY(fx.fakes.autorun->entries.contains(QStringLiteral("Snapvane")));
    Control<QCheckBox>(*w, "ckbSysAutorun")->click();
    QVERIFY(!fx.fakes.autorun->entries.contains(QStringLiteral("Snapvane")));
    QCOMPARE(ReadIniString(QStringLiteral("Main"), QStringLiteral("SysAutorun"), QString()),
             QStringLiteral("False"));
    Control<QCheckBox>(*w, "ckbSysAutorun")->click();
    QCOMPARE(fx.fakes.autorun->entries.value(QStringLiteral("Snapvane")),
             QCoreApplication::applicationFilePath());
    QCOMPARE(ReadIniString(QStringLiteral("Main"), QStringLiteral("SysAutorun"), QString()),
             QStringLiteral("True"));

    // Stored "False" leaves an entry made by hand alone.
    WindowFixture fx2;
    fx2.WriteConfig({QStringLiteral("SysAutorun=False")});
    auto w2 = fx2.MakeWindow();
    QCOMPARE(fx2.fakes.autorun->writes + fx2.fakes.autorun->removes, 0);
}

void TestWindow::userFormatsForcedAtStart_data() {
    QTest::addColumn<QString>("shortDate");
    QTest::addColumn<QString>("time");
    QTest::addColumn<bool>("refuse");
    QTest::addColumn<bool>("setExpected");
    QTest::newRow("both differ") << "M/d/yyyy"
                                 << "h:mm:ss tt" << false << true;
    QTest::newRow("only the time differs") << "yyyy-MM-dd"
                                           << "H:mm:ss" << false << true;
    QTest::newRow("letter case counts") << "yyyy-mm-dd"
                                        << "HH:mm:ss" << false << true;
    QTest::newRow("already forced") << "yyyy-MM-dd"
                                    << "HH:mm:ss" << false << false;
    QTest::newRow("refused") << "d.M.yyyy"
                             << "H.mm.ss" << true << true;
}

void TestWindow::userFormatsForcedAtStart() {
    QFETCH(QString, shortDate);
    QFETCH(QString, time);
    QFETCH(bool, refuse);
    QFETCH(bool, setExpected);
    WindowFixture fx;
    fx.userFormats.user = {shortDate, time};
    fx.userFormats.refuse = refuse;
    auto w = fx.MakeWindow();

    // Both are set together, once, whichever differed.
    QCOMPARE(fx.fakes.formats->sets.size(), setExpected ? 1 : 0);
    if (setExpected) {
        QCOMPARE(fx.fakes.formats->sets.at(0).shortDate, QStringLiteral("yyyy-MM-dd"));
        QCOMPARE(fx.fakes.formats->sets.at(0).time, QStringLiteral("HH:mm:ss"));
    }
    // The program's own settings are what the user's are now.
    const FormatSettings& fs = w->Formats();
    w->tmrTimeTimer();
    if (refuse) {
        QCOMPARE(fs.shortDateFormat, shortDate);
        QCOMPARE(fs.timeSeparator, QLatin1Char('.'));
        // The start-up's conversion of the no-shot stamp needs the forced forms.
        QVERIFY2(fx.errors.contains(
                     QStringLiteral("''1990-01-01 00:00:00'' is not a valid date and time")),
                 qPrintable(fx.errors.join('\n')));
        QCOMPARE(Control<StatusPanel>(*w, "statusPanel0")->text(),
                 QStringLiteral("时间: 2015-12-22 09.05.03"));
    } else {
        QCOMPARE(fs.shortDateFormat, QStringLiteral("yyyy-MM-dd"));
        QCOMPARE(fs.longTimeFormat, QStringLiteral("HH:mm:ss"));
        QCOMPARE(fs.dateSeparator, QLatin1Char('-'));
        QCOMPARE(fs.timeSeparator, QLatin1Char(':'));
        QVERIFY2(fx.errors.isEmpty(), qPrintable(fx.errors.join('\n')));
        QCOMPARE(Control<StatusPanel>(*w, "statusPanel0")->text(),
                 QStringLiteral("时间: 2015-12-22 09:05:03"));
    }
}

void TestWindow::memoryTrimEveryTenthTick() {
    WindowFixture fx;
    // No schedule runs: each trim gives the shot's memory back too.
    fx.WriteConfig({QStringLiteral("AutoCapture=False")});
    auto w = fx.MakeWindow();
    for (int i = 0; i < 9; ++i)
        w->tmrClearMemoryTimer();
    QCOMPARE(fx.fakes.grabber->releases, 0);
    w->tmrClearMemoryTimer(); // the tenth tick trims and starts over
    QCOMPARE(fx.fakes.grabber->releases, 1);
    for (int i = 0; i < 9; ++i)
        w->tmrClearMemoryTimer();
    QCOMPARE(fx.fakes.grabber->releases, 1);
    w->tmrClearMemoryTimer();
    QCOMPARE(fx.fakes.grabber->releases, 2);
}

// Our row on the second tab: below the original two, in their look; a
// pick is stored, a stored value that names no choice is told, and a
// choice the desktop cannot take is greyed with the reason.
void TestWindow::screenChoiceRow() {
    WindowFixture fx;
    fx.WriteConfig({QStringLiteral("CaptureScreens=abc"), QStringLiteral("AutoCapture=False")});
    auto w = fx.MakeWindow();
    QVERIFY2(fx.errors.isEmpty(), qPrintable(fx.errors.join('\n')));
    auto* list = Control<QComboBox>(*w, "cbbCaptureScreens");
    auto* label = Control<QLabel>(*w, "lblCaptureScreens");
    QCOMPARE(list->parentWidget(), Control<QWidget>(*w, "sTabSheet2"));
    QCOMPARE(label->text(), QStringLiteral("截取范围:"));
    QCOMPARE(label->buddy(), list);
    const QRect quality = Control<QLineEdit>(*w, "edtPicQuality")->geometry();
    const QRect type = Control<QComboBox>(*w, "cbbPicType")->geometry();
    QCOMPARE(list->geometry(),
             QRect(type.x(), quality.y() + quality.y() - type.y(), type.width(), type.height()));
    QCOMPARE(label->x(), Control<QLabel>(*w, "sLabel5")->x());
    QVERIFY(!list->toolTip().isEmpty());
    QCOMPARE(list->accessibleName(), QStringLiteral("截取范围"));
    for (const QPalette::ColorRole role : {QPalette::Base, QPalette::Text})
        QCOMPARE(list->palette().color(role),
                 Control<QComboBox>(*w, "cbbPicType")->palette().color(role));
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->itemText(i);
    QCOMPARE(items, (QStringList{QStringLiteral("主屏幕"), QStringLiteral("所有屏幕"),
                                 QStringLiteral("鼠标所在屏幕")}));

    // "abc" names nothing: the primary, told, and nothing written back.
    QCOMPARE(list->currentIndex(), 0);
    QVERIFY2(w->Message().contains(QStringLiteral("CaptureScreens")), qPrintable(w->Message()));
    QCOMPARE(StoredSetting("CaptureScreens"), QStringLiteral("abc"));
    list->setCurrentIndex(1);
    w->cbbCaptureScreensChange();
    QCOMPARE(StoredSetting("CaptureScreens"), QStringLiteral("1"));

    // A desktop that cannot tell where the pointer is, found out by the time
    // its first picture arrives (a Wayland desktop's way is found then).
    const QString why = QStringLiteral("no pointer here");
    fx.fakes.grabber->cannotTake[ScreenChoice::UnderPointer] = why;
    fx.fakes.grabber->later = true;
    w->btnCapClick();
    fx.fakes.grabber->Finish();
    QVERIFY2(fx.errors.isEmpty(), qPrintable(fx.errors.join('\n')));
    const auto* model = qobject_cast<QStandardItemModel*>(list->model());
    QVERIFY(model);
    QVERIFY(model->item(0)->isEnabled());
    QVERIFY(model->item(1)->isEnabled());
    QVERIFY(!model->item(2)->isEnabled());
    QCOMPARE(model->item(2)->toolTip(), why);
}

void TestWindow::closingEndsEverything() {
    WindowFixture fx;
    auto w = fx.MakeWindow();
    w->img1Click();
    QVERIFY(w->frmBigImg()->isVisible());
    QCOMPARE(w->frmBigImg()->size(), QSize(483, 321));
    QVERIFY(!fx.fakes.hotkeys->held.isEmpty());
    w->btnExitClick();
    QVERIFY(Window::Released(*w));
    QVERIFY(fx.fakes.hotkeys->held.isEmpty());
    QVERIFY(!w->frmBigImg()->isVisible());
    QVERIFY(!Control<QTimer>(*w, "tmrInterval")->isActive());
}

QTEST_MAIN(TestWindow)
#include "tst_window.moc"

// The window's controls: places, sizes, texts, items and focus order.
#include "app/ufrmMain.h"
#include "app/ufrmMainUi.h"

#include "capture/MarkLayout.h"
#include "ui/Controls.h"
#include "ui/ImageLabel.h"
#include "ui/NumeralPainter.h"
#include "ui/StatusPanel.h"
#include "ui/UpDown.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {

using controls::edit;
using controls::kText;
using controls::label;
using controls::place;

const QColor kListText(0x87, 0x86, 0x86); // 8816263

QComboBox* list(QWidget* parent, const char* name, const QStringList& items, int selected, int x,
                int y, int w, int h) {
    auto* c = place(new QComboBox(parent), name, x, y, w, h);
    c->setEditable(false); // pick only
    c->addItems(items);
    c->setCurrentIndex(selected);
    QPalette p = c->palette();
    p.setColor(QPalette::Base, Qt::black);
    p.setColor(QPalette::Button, Qt::black);
    p.setColor(QPalette::Text, kListText);
    p.setColor(QPalette::ButtonText, kListText);
    c->setPalette(p);
    return c;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text, int x, int y, int w,
                    int h) {
    auto* b = place(new QPushButton(text, parent), name, x, y, w, h);
    QPalette p = b->palette();
    p.setColor(QPalette::ButtonText, kText);
    b->setPalette(p);
    return b;
}

// Widens the blanks of `l`'s text until its last character starts at `endX`
// or further (in the label's parent's coordinates).
void clearBlankRun(QLabel* l, int endX) {
    const QString text = l->text();
    QFont f = l->font();
    for (int extra = 0; extra <= 16; ++extra) {
        f.setWordSpacing(extra);
        if (l->x() + QFontMetrics(f).horizontalAdvance(text.left(text.size() - 1)) >= endX)
            break;
    }
    l->setFont(f);
    const int needed = QFontMetrics(f).horizontalAdvance(text) + 2;
    if (l->width() < needed)
        l->resize(needed, l->height());
}

QTimer* timer(QObject* parent, const char* name, bool enabled) {
    auto* t = new QTimer(parent);
    t->setObjectName(QLatin1String(name));
    t->setInterval(1000);
    if (enabled)
        t->start();
    return t;
}

QWidget* sheet(QTabWidget* tabs, const char* name, const QString& caption) {
    auto* w = new QWidget;
    w->setObjectName(QLatin1String(name));
    w->setAutoFillBackground(true);
    tabs->addTab(w, caption);
    return w;
}

} // namespace

void TfrmMain::BuildLayout() {
    ui = std::make_unique<TfrmMainUi>();
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("青禾快照 Z2015.12"));
    // Fixed size; close and minimise but no maximise.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(494, 472);
    QFont base(QStringLiteral("Tahoma"));
    base.setPixelSize(13);
    setFont(base);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x2D, 0x25, 0x25));
    pal.setColor(QPalette::WindowText, kText);
    setPalette(pal);
    setAutoFillBackground(true);

    // ---- lower area ----
    ui->sLabel3 = label(this, "sLabel3", QStringLiteral("设置截屏时间[秒]"), 5, 311, 115, 16);
    ui->edtInterval = edit(this, "edtInterval", QStringLiteral("10"), 5, 327, 93, 24);
    ui->udInterval = new UpDown(ui->edtInterval, 1, 10000000, 10, this);
    ui->udInterval->setObjectName(QStringLiteral("udInterval"));
    ui->btnCap = button(this, "btnCap", QStringLiteral("手动截屏"), 5, 392, 108, 25);
    ui->btnExit = button(this, "btnExit", QStringLiteral("关闭程序"), 5, 422, 108, 25);

    ui->lblInterval = label(this, "lblInterval", QStringLiteral("0"), 212, 318, 58, 129);
    QFont numeral(QStringLiteral("Tahoma"));
    numeral.setPixelSize(107);
    ui->lblInterval->setFont(numeral);
    ui->lblInterval->adjustSize();       // sizes itself to its text
    new NumeralPainter(ui->lblInterval); // repainted every second: its digits come from images
    // Like every label, it lies beneath the controls: a long numeral reaches
    // over the interval edit, its up-down and the buttons, which stay visible
    // and clickable.
    ui->lblInterval->lower();

    ui->btnControl = place(new QPushButton(this), "btnControl", 350, 311, 139, 139);
    ui->btnControl->setFlat(true);
    ui->btnControl->setIconSize(QSize(128, 128));
    ui->btnControl->setCursor(Qt::PointingHandCursor);
    ui->btnControl->setToolTip(QStringLiteral("点击【开启】自动截屏！"));
    ui->ilStartStop[0] = QPixmap(QStringLiteral(":/images/start.png"));
    ui->ilStartStop[1] = QPixmap(QStringLiteral(":/images/stop.png"));
    SetControlImageIndex(0);

    ui->sStatusBar1 = place(new QStatusBar(this), "sStatusBar1", 0, 453, 494, 19);
    ui->sStatusBar1->setSizeGripEnabled(false);
    ui->statusPanel0 = new StatusPanel(ui->sStatusBar1);
    ui->statusPanel0->setObjectName(QStringLiteral("statusPanel0"));
    // The clock keeps clear of its separator by the margin Tahoma leaves in
    // 170 px; the face drawn here is wider, so the panel grows to keep it.
    constexpr int kClockMargin = 8;
    ui->statusPanel0->setContentsMargins(kClockMargin, 0, kClockMargin, 0);
    // Rounded up: a text a fraction wider than its room is drawn cut.
    const int clockText =
        int(std::ceil(QFontMetricsF(ui->statusPanel0->font())
                          .horizontalAdvance(QStringLiteral("时间: 0000-00-00 00:00:00"))));
    // Fixed in both directions, so that the clock's new text each second
    // repaints this panel alone: a panel that may change height makes the
    // status bar lay itself out and repaint whole. The bar's 19 px leave 14.
    ui->statusPanel0->setFixedSize(std::max(170, clockText + 2 * kClockMargin), 14);
    ui->statusPanel1 = new StatusPanel(ui->sStatusBar1);
    ui->statusPanel1->setObjectName(QStringLiteral("statusPanel1"));
    ui->sStatusBar1->addWidget(ui->statusPanel0);
    ui->sStatusBar1->addWidget(ui->statusPanel1, 1);
    QPalette barPal = ui->sStatusBar1->palette();
    barPal.setColor(QPalette::Window, QColor(0x1D, 0x1D, 0x1D));
    barPal.setColor(QPalette::WindowText, kText);
    ui->sStatusBar1->setPalette(barPal);
    ui->sStatusBar1->setAutoFillBackground(true);

    // ---- tabs ----
    ui->pgc1 = place(new QTabWidget(this), "pgc1", 5, 8, 484, 295);
    ui->tsSavePath = sheet(ui->pgc1, "tsSavePath", QStringLiteral("保存目录"));
    ui->sTabSheet2 = sheet(ui->pgc1, "sTabSheet2", QStringLiteral("图片质量"));
    ui->tsMark = sheet(ui->pgc1, "tsMark", QStringLiteral("水印设置"));
    ui->sTabSheet4 = sheet(ui->pgc1, "sTabSheet4", QStringLiteral("全局热键"));
    ui->sTabSheet6 = sheet(ui->pgc1, "sTabSheet6", QStringLiteral("更多选项"));
    ui->tsPrivacy = sheet(ui->pgc1, "tsPrivacy", QStringLiteral("隐私保护"));

    // tab 1
    ui->sLabel1 = label(ui->tsSavePath, "sLabel1", QStringLiteral("保存根目录:"), 28, 60, 80, 16);
    ui->edtRootSavePath = edit(ui->tsSavePath, "edtRootSavePath", QString(), 112, 56, 287, 24);
    ui->btnBrowserFolder =
        button(ui->tsSavePath, "btnBrowserFolder", QStringLiteral("选择"), 404, 56, 40, 25);
    ui->btnOpenRootFolder =
        button(ui->tsSavePath, "btnOpenRootFolder", QStringLiteral("打开根目录"), 28, 120, 120, 25);
    ui->btnOpenTodayFolder = button(ui->tsSavePath, "btnOpenTodayFolder",
                                    QStringLiteral("打开今天目录"), 176, 120, 120, 25);
    ui->btnCleanTodayPic = button(ui->tsSavePath, "btnCleanTodayPic",
                                  QStringLiteral("清空今天截图"), 324, 120, 120, 25);

    // tab 2
    ui->sLabel4 = label(ui->sTabSheet2, "sLabel4", QStringLiteral("图片类型:"), 117, 85, 65, 16);
    ui->cbbPicType = list(ui->sTabSheet2, "cbbPicType",
                          {QStringLiteral(".jpg"), QStringLiteral(".png"), QStringLiteral(".bmp")},
                          0, 188, 81, 150, 24);
    ui->sLabel5 = label(ui->sTabSheet2, "sLabel5", QStringLiteral("图片质量:"), 117, 131, 65, 16);
    ui->edtPicQuality =
        edit(ui->sTabSheet2, "edtPicQuality", QStringLiteral("0"), 188, 127, 150, 24);
    ui->udPicQuality = new UpDown(ui->edtPicQuality, 0, 100, 0, ui->sTabSheet2);
    ui->udPicQuality->setObjectName(QStringLiteral("udPicQuality"));
    // Our own row, in the tab's free space below the original two.
    ui->lblCaptureScreens =
        label(ui->sTabSheet2, "lblCaptureScreens", QStringLiteral("截取范围:"), 117, 177, 65, 16);
    ui->cbbCaptureScreens =
        list(ui->sTabSheet2, "cbbCaptureScreens",
             {ScreenChoiceText(ScreenChoice::Primary), ScreenChoiceText(ScreenChoice::All),
              ScreenChoiceText(ScreenChoice::UnderPointer)},
             int(ScreenChoice::Primary), 188, 173, 150, 24);
    ui->cbbCaptureScreens->setToolTip(
        QStringLiteral("每次截屏截取哪些屏幕：主屏幕、所有屏幕 (拼成一张图)，或鼠标所在的屏幕"));
    ui->cbbCaptureScreens->setAccessibleName(QStringLiteral("截取范围"));
    ui->lblCaptureScreens->setBuddy(ui->cbbCaptureScreens);

    // tab 3
    ui->scrlbx1 = place(new QScrollArea(ui->tsMark), "scrlbx1", 0, 0, 476, 80);
    ui->scrlbx1->setFrameShape(QFrame::Panel);
    ui->scrlbx1->setFrameShadow(QFrame::Sunken);
    ui->scrlbx1->setWidgetResizable(false);
    ui->scrlbx1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui->scrlbx1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QPalette boxPal = ui->scrlbx1->palette();
    boxPal.setColor(QPalette::Window, QColor(0x23, 0x1D, 0x1D));
    ui->scrlbx1->setPalette(boxPal);
    ui->scrlbx1->viewport()->setPalette(boxPal);
    ui->scrlbx1->viewport()->setAutoFillBackground(true);
    ui->lblFullMarkText = new QLabel(QStringLiteral("水印文字"));
    ui->lblFullMarkText->setObjectName(QStringLiteral("lblFullMarkText"));
    ui->lblFullMarkText->setAlignment(Qt::AlignCenter);
    ui->lblFullMarkText->setGeometry(0, 0, 76, 23);
    ui->scrlbx1->setWidget(ui->lblFullMarkText);

    ui->lbl1 = label(ui->tsMark, "lbl1", QStringLiteral("水印前缀:"), 22, 100, 65, 16);
    ui->edtMarkPreText =
        edit(ui->tsMark, "edtMarkPreText", QStringLiteral("青禾快照"), 90, 96, 359, 24);
    ui->lbl4 = label(ui->tsMark, "lbl4", QStringLiteral("水印后缀:"), 22, 134, 65, 16);
    ui->edtMarkSufText =
        edit(ui->tsMark, "edtMarkSufText", QStringLiteral("好极了！"), 90, 130, 359, 24);
    ui->lbl2 = label(ui->tsMark, "lbl2", QStringLiteral("水印日期:"), 22, 168, 65, 16);
    ui->cbMarkDate = list(ui->tsMark, "cbMarkDate", MarkDateItems(), -1, 90, 164, 130, 24);
    ui->lbl3 = label(ui->tsMark, "lbl3", QStringLiteral("水印时间:"), 252, 168, 65, 16);
    ui->cbMarkTime = list(ui->tsMark, "cbMarkTime", MarkTimeItems(), 0, 319, 164, 130, 24);
    ui->sLabel9 = label(ui->tsMark, "sLabel9", QStringLiteral("水平边距: "), 22, 202, 69, 16);
    ui->edtMarkHorPix = edit(ui->tsMark, "edtMarkHorPix", QStringLiteral("0"), 90, 198, 130, 24);
    ui->udMarkHorPix = new UpDown(ui->edtMarkHorPix, -1000, 1000, 0, ui->tsMark);
    ui->udMarkHorPix->setObjectName(QStringLiteral("udMarkHorPix"));
    ui->sLabel10 = label(ui->tsMark, "sLabel10", QStringLiteral("垂直边距:"), 252, 202, 65, 16);
    ui->edtMarkVerPix = edit(ui->tsMark, "edtMarkVerPix", QStringLiteral("0"), 319, 198, 130, 24);
    ui->udMarkVerPix = new UpDown(ui->edtMarkVerPix, -1000, 1000, 0, ui->tsMark);
    ui->udMarkVerPix->setObjectName(QStringLiteral("udMarkVerPix"));
    ui->sLabel8 = label(ui->tsMark, "sLabel8", QStringLiteral("水印位置:"), 22, 236, 65, 16);
    ui->cbMarkPosition =
        list(ui->tsMark, "cbMarkPosition", MarkPositionItems(), -1, 90, 232, 130, 24);
    ui->btnMarkColor =
        button(ui->tsMark, "btnMarkColor", QStringLiteral("水印颜色"), 252, 231, 95, 25);
    ui->btnMarkFont =
        button(ui->tsMark, "btnMarkFont", QStringLiteral("水印风格"), 354, 231, 95, 25);

    // tab 4: each edit and its up-down lie over the run of blanks in the
    // label behind them, so the row reads "Ctrl + F <n> 键".
    const QString blanks(33, QLatin1Char(' '));
    ui->sLabel13 = label(ui->sTabSheet4, "sLabel13",
                         QStringLiteral("为避免热键冲突，只支持 Ctrl + ( F3 ~ F12 ) 类型的热键"),
                         57, 57, 354, 16);
    ui->sLabel12 =
        label(ui->sTabSheet4, "sLabel12",
              QStringLiteral("显示软件主界面的热键:  Ctrl + F") + blanks + QStringLiteral("键"), 57,
              103, 353, 16);
    ui->edtHotKeyShow =
        edit(ui->sTabSheet4, "edtHotKeyShow", QStringLiteral("3"), 265, 99, 110, 24);
    ui->udHotKeyShow = new UpDown(ui->edtHotKeyShow, 3, 12, 3, ui->sTabSheet4);
    ui->udHotKeyShow->setObjectName(QStringLiteral("udHotKeyShow"));
    ui->sLabel11 =
        label(ui->sTabSheet4, "sLabel11",
              QStringLiteral("手动截取当前屏幕热键:  Ctrl + F") + blanks + QStringLiteral("键"), 57,
              149, 353, 16);
    ui->edtHotKeyCapture =
        edit(ui->sTabSheet4, "edtHotKeyCapture", QStringLiteral("4"), 265, 145, 110, 24);
    ui->udHotKeyCapture = new UpDown(ui->edtHotKeyCapture, 3, 12, 4, ui->sTabSheet4);
    ui->udHotKeyCapture->setObjectName(QStringLiteral("udHotKeyCapture"));
    for (QWidget* w : std::initializer_list<QWidget*>{ui->edtHotKeyShow, ui->udHotKeyShow,
                                                      ui->edtHotKeyCapture, ui->udHotKeyCapture})
        w->raise();
    // The blanks were counted for a face whose blank is wider than the one
    // drawn here: spread them so "键" clears the up-down.
    for (QLabel* l : {ui->sLabel12, ui->sLabel11})
        clearBlankRun(l, ui->udHotKeyShow->geometry().right() + 4);
    ui->lblHotKeyNote = label(ui->sTabSheet4, "lblHotKeyNote", QString(), 57, 185, 354, 48);
    ui->lblHotKeyNote->setWordWrap(true);
    ui->lblHotKeyNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ui->lblHotKeyNote->hide();

    // tab 5
    // Five lines in 80 pixels: CJK faces on Linux carry a taller line than
    // the box was drawn for, so the lines get a fixed height.
    const QStringList lines = {
        QStringLiteral("部分设置需要将结果保存在注册表里面，如遇杀毒软件拦截，"), QString(),
        QStringLiteral("请勾选 “记住我的选择”，然后点击“允许”。"), QString(),
        QStringLiteral("如下图以百度杀毒拦截为例：")};
    QString html;
    for (const QString& line : lines)
        html += QStringLiteral("<p style=\"margin:0; line-height:80%\">") +
                (line.isEmpty() ? QStringLiteral("&nbsp;") : line.toHtmlEscaped()) +
                QStringLiteral("</p>");
    ui->sLabel18 = label(ui->sTabSheet6, "sLabel18", html, 8, 8, 484 - 2 - 16, 80);
    ui->sLabel18->setTextFormat(Qt::RichText);
    ui->sLabel18->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ui->img1 = place(new ImageLabel(ui->sTabSheet6), "img1", 8, 99, 243, 157);
    ui->img1->setScaledContents(true); // stretched to fill its box
    // The picture is decoded the first time its tab shows (see eventFilter),
    // so a program that runs from log-on without anyone looking at it does
    // not carry it.
    ui->sTabSheet6->installEventFilter(this);
    ui->img1->setToolTip(QStringLiteral("点击看大图"));
    ui->img1->setCursor(Qt::PointingHandCursor);
    ui->gb2 = place(new QGroupBox(ui->sTabSheet6), "gb2", 264, 92, 197, 164);
    ui->chkIncludeCur = place(new QCheckBox(QStringLiteral("抓取屏幕包含鼠标指针"), ui->gb2),
                              "chkIncludeCur", 14, 51, 177, 22);
    ui->ckbSysAutorun = place(new QCheckBox(QStringLiteral("开机自动运行"), ui->gb2),
                              "ckbSysAutorun", 14, 103, 117, 22);
    for (QCheckBox* c : {ui->chkIncludeCur, ui->ckbSysAutorun}) {
        QPalette p = c->palette();
        p.setColor(QPalette::WindowText, kText);
        c->setPalette(p);
    }

    // ---- non-visual ----
    ui->tmrInterval = timer(this, "tmrInterval", false);
    ui->tmrTime = timer(this, "tmrTime", true);
    ui->tmrClearMemory = timer(this, "tmrClearMemory", true);
    tmrClearMemoryTag = 10;

    // ---- focus order ----
    // The preview box only shows; the keyboard goes past it.
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui->sLabel3, ui->lblInterval, ui->sLabel1, ui->sLabel4, ui->sLabel5,
             ui->lblCaptureScreens, ui->scrlbx1, ui->sLabel18, ui->img1, ui->gb2})
        w->setFocusPolicy(Qt::NoFocus);
    auto chain = [](std::initializer_list<QWidget*> ws) {
        QWidget* prev = nullptr;
        for (QWidget* w : ws) {
            if (prev)
                setTabOrder(prev, w);
            prev = w;
        }
    };
    chain({ui->btnControl, ui->edtInterval, ui->btnCap, ui->btnExit, ui->pgc1});
    chain({ui->edtRootSavePath, ui->btnBrowserFolder, ui->btnOpenRootFolder, ui->btnOpenTodayFolder,
           ui->btnCleanTodayPic});
    chain({ui->cbbPicType, ui->edtPicQuality, ui->cbbCaptureScreens});
    chain({ui->edtMarkPreText, ui->edtMarkSufText, ui->cbMarkDate, ui->cbMarkTime,
           ui->edtMarkHorPix, ui->edtMarkVerPix, ui->cbMarkPosition, ui->btnMarkColor,
           ui->btnMarkFont});
    chain({ui->edtHotKeyShow, ui->edtHotKeyCapture});
    chain({ui->chkIncludeCur, ui->ckbSysAutorun});
}

void LoadPromptPicture(const TfrmMainUi& ui) {
    if (ui.img1->pixmap().isNull())
        ui.img1->setPixmap(QPixmap(QStringLiteral(":/images/prompt.jpg")));
}

// The window's controls: places, sizes, texts, items and focus order.
#include "app/ufrmMain.h"

#include "capture/MarkLayout.h"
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
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {

const QColor kText(0x99, 0x89, 0x89);     // 9013657
const QColor kListText(0x87, 0x86, 0x86); // 8816263

template <class W> W* place(W* w, const char* name, int x, int y, int width, int height) {
    w->setObjectName(QLatin1String(name));
    w->setGeometry(x, y, width, height);
    return w;
}

QLabel* label(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h) {
    auto* l = place(new QLabel(text, parent), name, x, y, w, h);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, kText);
    l->setPalette(p);
    return l;
}

QLineEdit* edit(QWidget* parent, const char* name, const QString& text, int x, int y, int w,
                int h) {
    auto* e = place(new QLineEdit(text, parent), name, x, y, w, h);
    QPalette p = e->palette();
    p.setColor(QPalette::Base, Qt::black);
    p.setColor(QPalette::Text, kText);
    e->setPalette(p);
    return e;
}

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
    sLabel3 = label(this, "sLabel3", QStringLiteral("设置截屏时间[秒]"), 5, 311, 115, 16);
    edtInterval = edit(this, "edtInterval", QStringLiteral("10"), 5, 327, 93, 24);
    udInterval = new UpDown(edtInterval, 1, 10000000, 10, this);
    udInterval->setObjectName(QStringLiteral("udInterval"));
    btnCap = button(this, "btnCap", QStringLiteral("手动截屏"), 5, 392, 108, 25);
    btnExit = button(this, "btnExit", QStringLiteral("关闭程序"), 5, 422, 108, 25);

    lblInterval = label(this, "lblInterval", QStringLiteral("0"), 212, 318, 58, 129);
    QFont numeral(QStringLiteral("Tahoma"));
    numeral.setPixelSize(107);
    lblInterval->setFont(numeral);
    lblInterval->adjustSize();       // sizes itself to its text
    new NumeralPainter(lblInterval); // repainted every second: its digits come from images
    // Like every label, it lies beneath the controls: a long numeral reaches
    // over the interval edit, its up-down and the buttons, which stay visible
    // and clickable.
    lblInterval->lower();

    btnControl = place(new QPushButton(this), "btnControl", 350, 311, 139, 139);
    btnControl->setFlat(true);
    btnControl->setIconSize(QSize(128, 128));
    btnControl->setCursor(Qt::PointingHandCursor);
    btnControl->setToolTip(QStringLiteral("点击【开启】自动截屏！"));
    ilStartStop[0] = QPixmap(QStringLiteral(":/images/start.png"));
    ilStartStop[1] = QPixmap(QStringLiteral(":/images/stop.png"));
    SetControlImageIndex(0);

    sStatusBar1 = place(new QStatusBar(this), "sStatusBar1", 0, 453, 494, 19);
    sStatusBar1->setSizeGripEnabled(false);
    statusPanel0 = new StatusPanel(sStatusBar1);
    statusPanel0->setObjectName(QStringLiteral("statusPanel0"));
    // The clock keeps clear of its separator by the margin Tahoma leaves in
    // 170 px; the face drawn here is wider, so the panel grows to keep it.
    constexpr int kClockMargin = 8;
    statusPanel0->setContentsMargins(kClockMargin, 0, kClockMargin, 0);
    // Rounded up: a text a fraction wider than its room is drawn cut.
    const int clockText =
        int(std::ceil(QFontMetricsF(statusPanel0->font())
                          .horizontalAdvance(QStringLiteral("时间: 0000-00-00 00:00:00"))));
    // Fixed in both directions, so that the clock's new text each second
    // repaints this panel alone: a panel that may change height makes the
    // status bar lay itself out and repaint whole. The bar's 19 px leave 14.
    statusPanel0->setFixedSize(std::max(170, clockText + 2 * kClockMargin), 14);
    statusPanel1 = new StatusPanel(sStatusBar1);
    statusPanel1->setObjectName(QStringLiteral("statusPanel1"));
    sStatusBar1->addWidget(statusPanel0);
    sStatusBar1->addWidget(statusPanel1, 1);
    QPalette barPal = sStatusBar1->palette();
    barPal.setColor(QPalette::Window, QColor(0x1D, 0x1D, 0x1D));
    barPal.setColor(QPalette::WindowText, kText);
    sStatusBar1->setPalette(barPal);
    sStatusBar1->setAutoFillBackground(true);

    // ---- tabs ----
    pgc1 = place(new QTabWidget(this), "pgc1", 5, 8, 484, 295);
    tsSavePath = sheet(pgc1, "tsSavePath", QStringLiteral("保存目录"));
    sTabSheet2 = sheet(pgc1, "sTabSheet2", QStringLiteral("图片质量"));
    tsMark = sheet(pgc1, "tsMark", QStringLiteral("水印设置"));
    sTabSheet4 = sheet(pgc1, "sTabSheet4", QStringLiteral("全局热键"));
    sTabSheet6 = sheet(pgc1, "sTabSheet6", QStringLiteral("更多选项"));

    // tab 1
    sLabel1 = label(tsSavePath, "sLabel1", QStringLiteral("保存根目录:"), 28, 60, 80, 16);
    edtRootSavePath = edit(tsSavePath, "edtRootSavePath", QString(), 112, 56, 287, 24);
    btnBrowserFolder =
        button(tsSavePath, "btnBrowserFolder", QStringLiteral("选择"), 404, 56, 40, 25);
    btnOpenRootFolder =
        button(tsSavePath, "btnOpenRootFolder", QStringLiteral("打开根目录"), 28, 120, 120, 25);
    btnOpenTodayFolder =
        button(tsSavePath, "btnOpenTodayFolder", QStringLiteral("打开今天目录"), 176, 120, 120, 25);
    btnCleanTodayPic =
        button(tsSavePath, "btnCleanTodayPic", QStringLiteral("清空今天截图"), 324, 120, 120, 25);

    // tab 2
    sLabel4 = label(sTabSheet2, "sLabel4", QStringLiteral("图片类型:"), 117, 85, 65, 16);
    cbbPicType = list(sTabSheet2, "cbbPicType",
                      {QStringLiteral(".jpg"), QStringLiteral(".png"), QStringLiteral(".bmp")}, 0,
                      188, 81, 150, 24);
    sLabel5 = label(sTabSheet2, "sLabel5", QStringLiteral("图片质量:"), 117, 131, 65, 16);
    edtPicQuality = edit(sTabSheet2, "edtPicQuality", QStringLiteral("0"), 188, 127, 150, 24);
    udPicQuality = new UpDown(edtPicQuality, 0, 100, 0, sTabSheet2);
    udPicQuality->setObjectName(QStringLiteral("udPicQuality"));

    // tab 3
    scrlbx1 = place(new QScrollArea(tsMark), "scrlbx1", 0, 0, 476, 80);
    scrlbx1->setFrameShape(QFrame::Panel);
    scrlbx1->setFrameShadow(QFrame::Sunken);
    scrlbx1->setWidgetResizable(false);
    scrlbx1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrlbx1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QPalette boxPal = scrlbx1->palette();
    boxPal.setColor(QPalette::Window, QColor(0x23, 0x1D, 0x1D));
    scrlbx1->setPalette(boxPal);
    scrlbx1->viewport()->setPalette(boxPal);
    scrlbx1->viewport()->setAutoFillBackground(true);
    lblFullMarkText = new QLabel(QStringLiteral("水印文字"));
    lblFullMarkText->setObjectName(QStringLiteral("lblFullMarkText"));
    lblFullMarkText->setAlignment(Qt::AlignCenter);
    lblFullMarkText->setGeometry(0, 0, 76, 23);
    markFont = MarkFont{QStringLiteral("Tahoma"), 0, PixelsToPoints(19), 0xFFFFFF};
    ApplyMarkFont();
    scrlbx1->setWidget(lblFullMarkText);

    lbl1 = label(tsMark, "lbl1", QStringLiteral("水印前缀:"), 22, 100, 65, 16);
    edtMarkPreText = edit(tsMark, "edtMarkPreText", QStringLiteral("青禾快照"), 90, 96, 359, 24);
    lbl4 = label(tsMark, "lbl4", QStringLiteral("水印后缀:"), 22, 134, 65, 16);
    edtMarkSufText = edit(tsMark, "edtMarkSufText", QStringLiteral("好极了！"), 90, 130, 359, 24);
    lbl2 = label(tsMark, "lbl2", QStringLiteral("水印日期:"), 22, 168, 65, 16);
    cbMarkDate = list(tsMark, "cbMarkDate", MarkDateItems(), -1, 90, 164, 130, 24);
    lbl3 = label(tsMark, "lbl3", QStringLiteral("水印时间:"), 252, 168, 65, 16);
    cbMarkTime = list(tsMark, "cbMarkTime", MarkTimeItems(), 0, 319, 164, 130, 24);
    sLabel9 = label(tsMark, "sLabel9", QStringLiteral("水平边距: "), 22, 202, 69, 16);
    edtMarkHorPix = edit(tsMark, "edtMarkHorPix", QStringLiteral("0"), 90, 198, 130, 24);
    udMarkHorPix = new UpDown(edtMarkHorPix, -1000, 1000, 0, tsMark);
    udMarkHorPix->setObjectName(QStringLiteral("udMarkHorPix"));
    sLabel10 = label(tsMark, "sLabel10", QStringLiteral("垂直边距:"), 252, 202, 65, 16);
    edtMarkVerPix = edit(tsMark, "edtMarkVerPix", QStringLiteral("0"), 319, 198, 130, 24);
    udMarkVerPix = new UpDown(edtMarkVerPix, -1000, 1000, 0, tsMark);
    udMarkVerPix->setObjectName(QStringLiteral("udMarkVerPix"));
    sLabel8 = label(tsMark, "sLabel8", QStringLiteral("水印位置:"), 22, 236, 65, 16);
    cbMarkPosition = list(tsMark, "cbMarkPosition", MarkPositionItems(), -1, 90, 232, 130, 24);
    btnMarkColor = button(tsMark, "btnMarkColor", QStringLiteral("水印颜色"), 252, 231, 95, 25);
    btnMarkFont = button(tsMark, "btnMarkFont", QStringLiteral("水印风格"), 354, 231, 95, 25);

    // tab 4: each edit and its up-down lie over the run of blanks in the
    // label behind them, so the row reads "Ctrl + F <n> 键".
    const QString blanks(33, QLatin1Char(' '));
    sLabel13 = label(sTabSheet4, "sLabel13",
                     QStringLiteral("为避免热键冲突，只支持 Ctrl + ( F3 ~ F12 ) 类型的热键"), 57,
                     57, 354, 16);
    sLabel12 =
        label(sTabSheet4, "sLabel12",
              QStringLiteral("显示软件主界面的热键:  Ctrl + F") + blanks + QStringLiteral("键"), 57,
              103, 353, 16);
    edtHotKeyShow = edit(sTabSheet4, "edtHotKeyShow", QStringLiteral("3"), 265, 99, 110, 24);
    udHotKeyShow = new UpDown(edtHotKeyShow, 3, 12, 3, sTabSheet4);
    udHotKeyShow->setObjectName(QStringLiteral("udHotKeyShow"));
    sLabel11 =
        label(sTabSheet4, "sLabel11",
              QStringLiteral("手动截取当前屏幕热键:  Ctrl + F") + blanks + QStringLiteral("键"), 57,
              149, 353, 16);
    edtHotKeyCapture = edit(sTabSheet4, "edtHotKeyCapture", QStringLiteral("4"), 265, 145, 110, 24);
    udHotKeyCapture = new UpDown(edtHotKeyCapture, 3, 12, 4, sTabSheet4);
    udHotKeyCapture->setObjectName(QStringLiteral("udHotKeyCapture"));
    for (QWidget* w : std::initializer_list<QWidget*>{edtHotKeyShow, udHotKeyShow, edtHotKeyCapture,
                                                      udHotKeyCapture})
        w->raise();
    // The blanks were counted for a face whose blank is wider than the one
    // drawn here: spread them so "键" clears the up-down.
    for (QLabel* l : {sLabel12, sLabel11})
        clearBlankRun(l, udHotKeyShow->geometry().right() + 4);
    lblHotKeyNote = label(sTabSheet4, "lblHotKeyNote", QString(), 57, 185, 354, 48);
    lblHotKeyNote->setWordWrap(true);
    lblHotKeyNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblHotKeyNote->hide();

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
    sLabel18 = label(sTabSheet6, "sLabel18", html, 8, 8, 484 - 2 - 16, 80);
    sLabel18->setTextFormat(Qt::RichText);
    sLabel18->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    img1 = place(new ImageLabel(sTabSheet6), "img1", 8, 99, 243, 157);
    img1->setScaledContents(true); // stretched to fill its box
    // The picture is decoded the first time its tab shows (see eventFilter),
    // so a program that runs from log-on without anyone looking at it does
    // not carry it.
    sTabSheet6->installEventFilter(this);
    img1->setToolTip(QStringLiteral("点击看大图"));
    img1->setCursor(Qt::PointingHandCursor);
    gb2 = place(new QGroupBox(sTabSheet6), "gb2", 264, 92, 197, 164);
    chkIncludeCur = place(new QCheckBox(QStringLiteral("抓取屏幕包含鼠标指针"), gb2),
                          "chkIncludeCur", 14, 51, 177, 22);
    ckbSysAutorun = place(new QCheckBox(QStringLiteral("开机自动运行"), gb2), "ckbSysAutorun", 14,
                          103, 117, 22);
    for (QCheckBox* c : {chkIncludeCur, ckbSysAutorun}) {
        QPalette p = c->palette();
        p.setColor(QPalette::WindowText, kText);
        c->setPalette(p);
    }

    // ---- non-visual ----
    tmrInterval = timer(this, "tmrInterval", false);
    tmrTime = timer(this, "tmrTime", true);
    tmrClearMemory = timer(this, "tmrClearMemory", true);
    tmrClearMemoryTag = 10;
    dlgFont = MarkFont{QStringLiteral("Tahoma"), 0, PixelsToPoints(11), 0};
    dlgColor1 = 0;

    // ---- focus order ----
    // The preview box only shows; the keyboard goes past it.
    for (QWidget* w : std::initializer_list<QWidget*>{sLabel3, lblInterval, sLabel1, sLabel4,
                                                      sLabel5, scrlbx1, sLabel18, img1, gb2})
        w->setFocusPolicy(Qt::NoFocus);
    auto chain = [](std::initializer_list<QWidget*> ws) {
        QWidget* prev = nullptr;
        for (QWidget* w : ws) {
            if (prev)
                setTabOrder(prev, w);
            prev = w;
        }
    };
    chain({btnControl, edtInterval, btnCap, btnExit, pgc1});
    chain({edtRootSavePath, btnBrowserFolder, btnOpenRootFolder, btnOpenTodayFolder,
           btnCleanTodayPic});
    chain({cbbPicType, edtPicQuality});
    chain({edtMarkPreText, edtMarkSufText, cbMarkDate, cbMarkTime, edtMarkHorPix, edtMarkVerPix,
           cbMarkPosition, btnMarkColor, btnMarkFont});
    chain({edtHotKeyShow, edtHotKeyCapture});
    chain({chkIncludeCur, ckbSysAutorun});
}

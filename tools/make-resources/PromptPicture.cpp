#include "PromptPicture.h"

#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

constexpr int kWidth = 483;
constexpr int kHeight = 321;
constexpr int kTitleHeight = 32;
constexpr int kFooterTop = 258;

const QColor kTitleTop(0x3C, 0x8E, 0xE6);
const QColor kTitleBottom(0x22, 0x6C, 0xC8);
const QColor kBorder(0x1E, 0x5E, 0xB0);
const QColor kInk(0x26, 0x2B, 0x33);
const QColor kMuted(0x6B, 0x73, 0x80);
const QColor kAccent(0xE0, 0x62, 0x0E);
const QColor kBlue(0x2A, 0x78, 0xD6);
const QColor kRing(0xE5, 0x1C, 0x1C);

QFont CjkFont(int pixelSize, bool bold = false) {
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

void DrawTitleBar(QPainter& p) {
    QLinearGradient bar(0, 0, 0, kTitleHeight);
    bar.setColorAt(0, kTitleTop);
    bar.setColorAt(1, kTitleBottom);
    p.fillRect(QRect(0, 0, kWidth, kTitleHeight), bar);

    // A small white shield as the program's mark.
    QPainterPath shield;
    shield.moveTo(19, 8);
    shield.cubicTo(22, 10, 25, 10.5, 28, 10.5);
    shield.cubicTo(28, 18, 25, 22, 19, 25);
    shield.cubicTo(13, 22, 10, 18, 10, 10.5);
    shield.cubicTo(13, 10.5, 16, 10, 19, 8);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(shield);
    p.setBrush(kTitleBottom);
    p.drawRect(QRectF(18, 12, 2, 8));

    p.setPen(Qt::white);
    p.setFont(CjkFont(13, true));
    p.drawText(QRect(36, 0, 300, kTitleHeight), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("安全防护中心 - 主动防御"));

    // Minimise and close.
    p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(430, 17), QPointF(441, 17));
    p.drawLine(QPointF(458, 11), QPointF(468, 21));
    p.drawLine(QPointF(468, 11), QPointF(458, 21));
}

// The large warning shield beside the message.
void DrawWarningShield(QPainter& p, const QPointF& at) {
    p.save();
    p.translate(at);
    QPainterPath shield;
    shield.moveTo(28, 0);
    shield.cubicTo(36, 6, 46, 8, 56, 8);
    shield.cubicTo(56, 38, 46, 56, 28, 66);
    shield.cubicTo(10, 56, 0, 38, 0, 8);
    shield.cubicTo(10, 8, 20, 6, 28, 0);
    QLinearGradient fill(0, 0, 0, 66);
    fill.setColorAt(0, QColor(0xFF, 0xB3, 0x3B));
    fill.setColorAt(1, QColor(0xE8, 0x6A, 0x0C));
    p.setPen(QPen(QColor(0xC0, 0x55, 0x08), 1.2));
    p.setBrush(fill);
    p.drawPath(shield);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    QPainterPath bar;
    bar.addRoundedRect(QRectF(24.5, 16, 7, 26), 3.5, 3.5);
    p.drawPath(bar);
    p.drawEllipse(QPointF(28, 50), 4.2, 4.2);
    p.restore();
}

void DrawMessage(QPainter& p) {
    DrawWarningShield(p, QPointF(24, 52));

    // "程序 snapvane 正在尝试修改系统启动项", the program's name in the accent colour.
    const QFont headline = CjkFont(16, true);
    p.setFont(headline);
    const QFontMetrics fm(headline);
    int x = 100;
    const int baseline = 68;
    const QString parts[] = {QStringLiteral("程序 "), QStringLiteral("snapvane"),
                             QStringLiteral(" 正在尝试修改系统启动项")};
    for (int i = 0; i < 3; ++i) {
        p.setPen(i == 1 ? kAccent : kInk);
        p.drawText(x, baseline, parts[i]);
        x += fm.horizontalAdvance(parts[i]);
    }

    p.setPen(kMuted);
    p.setFont(CjkFont(12));
    p.drawText(100, 92, QStringLiteral("该程序将在开机时自动运行。如果您信任它，请点击“允许”。"));

    // The details box.
    const QRect box(100, 106, 360, 112);
    p.setPen(QColor(0xD9, 0xDF, 0xE8));
    p.setBrush(QColor(0xF4, 0xF6, 0xF9));
    p.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);

    struct Row {
        QString label;
        QString value;
    };
    const Row rows[] = {
        {QStringLiteral("程序名称："), QStringLiteral("snapvane")},
        {QStringLiteral("程序路径："), QStringLiteral("/usr/local/bin/snapvane")},
        {QStringLiteral("操作内容："), QStringLiteral("添加开机启动项")},
        {QStringLiteral("修改位置："), QStringLiteral("~/.config/autostart/Snapvane.desktop")},
    };
    const QFont rowFont = CjkFont(12);
    p.setFont(rowFont);
    const int labelWidth = QFontMetrics(rowFont).horizontalAdvance(rows[0].label);
    int y = box.top() + 22;
    for (const Row& row : rows) {
        p.setPen(kMuted);
        p.drawText(box.left() + 12, y, row.label);
        p.setPen(kInk);
        p.drawText(box.left() + 12 + labelWidth, y, row.value);
        y += 25;
    }

    p.setPen(kMuted);
    p.setFont(CjkFont(11));
    p.drawText(100, 240, QStringLiteral("风险等级：低    来源：本地程序"));
}

void DrawCheckBox(QPainter& p, const QRectF& r) {
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawRoundedRect(r, 2.5, 2.5);
    QPainterPath tick;
    tick.moveTo(r.left() + 3.2, r.top() + r.height() * 0.52);
    tick.lineTo(r.left() + r.width() * 0.42, r.bottom() - 3.6);
    tick.lineTo(r.right() - 3.0, r.top() + 3.8);
    p.setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
}

void DrawButton(QPainter& p, const QRect& r, const QString& text, bool primary) {
    QLinearGradient face(0, r.top(), 0, r.bottom());
    if (primary) {
        face.setColorAt(0, QColor(0x46, 0x92, 0xE8));
        face.setColorAt(1, QColor(0x22, 0x6C, 0xC8));
        p.setPen(QColor(0x1B, 0x5C, 0xAE));
    } else {
        face.setColorAt(0, QColor(0xFF, 0xFF, 0xFF));
        face.setColorAt(1, QColor(0xE9, 0xEC, 0xF0));
        p.setPen(QColor(0xB4, 0xBB, 0xC5));
    }
    p.setBrush(face);
    p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    p.setPen(primary ? QColor(Qt::white) : kInk);
    p.setFont(CjkFont(13, primary));
    p.drawText(r, Qt::AlignCenter, text);
}

// A ring drawn as by hand: a slightly tilted ellipse whose end overshoots its
// start, so it reads as a mark made on the picture rather than part of it.
void DrawRing(QPainter& p, const QRectF& r, double tiltDegrees) {
    QPainterPath path;
    const int steps = 120;
    const double start = -150.0;
    const double sweep = 385.0;
    for (int i = 0; i <= steps; ++i) {
        const double t = start + sweep * i / steps;
        const double a = t * M_PI / 180.0;
        // The radius grows a little along the stroke.
        const double grow = 1.0 + 0.05 * i / steps;
        const QPointF point(r.center().x() + r.width() / 2 * grow * std::cos(a),
                            r.center().y() + r.height() / 2 * grow * std::sin(a));
        if (i == 0) {
            path.moveTo(point);
        } else {
            path.lineTo(point);
        }
    }
    p.save();
    p.translate(r.center());
    p.rotate(tiltDegrees);
    p.translate(-r.center());
    p.setPen(QPen(kRing, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.restore();
}

void DrawFooter(QPainter& p) {
    p.fillRect(QRect(0, kFooterTop, kWidth, kHeight - kFooterTop), QColor(0xEC, 0xF0, 0xF5));
    p.setPen(QColor(0xD6, 0xDC, 0xE4));
    p.drawLine(0, kFooterTop, kWidth, kFooterTop);

    DrawCheckBox(p, QRectF(28, 282, 14, 14));
    p.setPen(kInk);
    p.setFont(CjkFont(13));
    p.drawText(QRect(48, 276, 100, 26), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("记住我的选择"));

    DrawButton(p, QRect(276, 275, 80, 28), QStringLiteral("允许"), true);
    DrawButton(p, QRect(386, 275, 80, 28), QStringLiteral("阻止"), false);

    DrawRing(p, QRectF(14, 271, 128, 36), -2.0);
    DrawRing(p, QRectF(257, 266, 118, 46), 3.0);
}

} // namespace

QImage DrawPromptPicture() {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    DrawTitleBar(p);
    DrawMessage(p);
    DrawFooter(p);

    p.setPen(kBorder);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(0, 0, kWidth - 1, kHeight - 1));
    return image;
}

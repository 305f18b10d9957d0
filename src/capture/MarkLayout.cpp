#include "capture/MarkLayout.h"

#include <cmath>

const QStringList& MarkDateItems() {
    static const QStringList items = {
        QStringLiteral("不加日期"),       QStringLiteral("yyyy-M-d"),
        QStringLiteral("yyyy.M.d"),       QStringLiteral("yyyy/M/d"),
        QStringLiteral("yyyy-MM-dd"),     QStringLiteral("yyyy.MM.dd"),
        QStringLiteral("yyyy/MM/dd"),     QStringLiteral("yyyy年M月d日"),
        QStringLiteral("yyyy年MM月dd日"),
    };
    return items;
}

const QStringList& MarkTimeItems() {
    static const QStringList items = {
        QStringLiteral("不加时间"),
        QStringLiteral("HH:mm:ss"),
        QStringLiteral("HH时mm分ss秒"),
    };
    return items;
}

const QStringList& MarkPositionItems() {
    static const QStringList items = {
        QStringLiteral("上左"), QStringLiteral("上中"), QStringLiteral("上右"),
        QStringLiteral("居中"), QStringLiteral("下左"), QStringLiteral("下中"),
        QStringLiteral("下右"),
    };
    return items;
}

QString AssembleMarkText(const QString& prefix, const QString* datePart, const QString* timePart,
                         const QString& suffix) {
    QString text = prefix;
    if (datePart)
        text += QLatin1Char(' ') + *datePart;
    if (timePart)
        text += QLatin1Char(' ') + *timePart;
    text += QLatin1Char(' ') + suffix;
    return text;
}

QPoint AnchorPoint(const QString& anchorText, QSize screen, QSize text) {
    const int sw = screen.width();
    const int sh = screen.height();
    const int w = text.width();
    const int h = text.height();
    const int centreX = Div2(sw - w);
    const int right = sw - w;
    const int bottom = sh - h;
    // In list order: top left, top centre, top right, centre, bottom left,
    // bottom centre, bottom right.
    switch (MarkPositionItems().indexOf(anchorText)) {
    case 0:
        return {0, 0};
    case 1:
        return {centreX, 0};
    case 2:
        return {right, 0};
    case 3:
        return {centreX, Div2(sh - h)};
    case 4:
        return {0, bottom};
    case 5:
        return {centreX, bottom};
    case 6:
        return {right, bottom};
    default:
        return {0, 0};
    }
}

qreal ValidScale(qreal scale) {
    // Beyond 16 no screen exists; such a number is a fault, not a density.
    return std::isfinite(scale) && scale > 0 && scale <= 16 ? scale : 1.0;
}

int ScaleMargin(int margin, qreal scale) {
    return int(std::lround(margin * ValidScale(scale)));
}

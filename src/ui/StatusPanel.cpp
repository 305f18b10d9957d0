#include "ui/StatusPanel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

StatusPanel::StatusPanel(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignCenter);
}

QSize StatusPanel::sizeHint() const {
    return minimumSizeHint();
}

QSize StatusPanel::minimumSizeHint() const {
    const QMargins m = contentsMargins();
    return {m.left() + m.right(), fontMetrics().height() + m.top() + m.bottom()};
}

QString StatusPanel::ShownText() const {
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

bool StatusPanel::Elided() const {
    return ShownText() != text();
}

bool StatusPanel::event(QEvent* event) {
    // The tooltip is decided when asked for: it depends on the text and on
    // the width, and either may have changed since.
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (Elided())
            QToolTip::showText(help->globalPos(), text(), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QLabel::event(event);
}

void StatusPanel::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const QString shown = ShownText();
    const int flags = shown == text() ? int(alignment()) : int(Qt::AlignLeft | Qt::AlignVCenter);
    style()->drawItemText(&painter, contentsRect(), flags, palette(), isEnabled(), shown,
                          foregroundRole());
}

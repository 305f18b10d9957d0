#include "ui/UpDown.h"

#include "settings/Conversions.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>

UpDown::UpDown(QLineEdit* buddy, int min, int max, int position, QWidget* parent)
    : QWidget(parent), m_buddy(buddy), m_min(min), m_max(max),
      m_position(std::clamp(position, min, max)), m_up(new QToolButton(this)),
      m_down(new QToolButton(this)) {
    // Sits against the right edge of its edit, as tall as the edit.
    setGeometry(buddy->geometry().right() + 1, buddy->y(), 16, buddy->height());
    const int half = height() / 2;
    for (QToolButton* b : {m_up, m_down}) {
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setIconSize(QSize(8, 6));
    }
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    m_up->setGeometry(0, 0, width(), half);
    m_down->setGeometry(0, half, width(), height() - half);
    connect(m_up, &QToolButton::clicked, this, &UpDown::StepUp);
    connect(m_down, &QToolButton::clicked, this, &UpDown::StepDown);
    buddy->installEventFilter(this);
}

void UpDown::SetPosition(int position) {
    m_position = std::clamp(position, m_min, m_max);
    int shown = 0;
    if (TryStrToInt(m_buddy->text(), shown) && shown == position)
        return;
    Write(m_position);
}

void UpDown::Step(int delta) {
    auto step = [this, delta] {
        int from = m_position;
        int shown = 0;
        if (TryStrToInt(m_buddy->text(), shown) && shown >= m_min && shown <= m_max)
            from = shown;
        const qint64 next = qint64(from) + delta;
        if (next < m_min || next > m_max)
            return; // at a bound a step does nothing
        m_position = int(next);
        Write(m_position);
    };
    if (m_guard)
        m_guard(step);
    else
        step();
}

void UpDown::Write(int value) {
    const QString text = QString::number(value);
    if (m_writer)
        m_writer(text);
    else
        m_buddy->setText(text);
}

bool UpDown::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_buddy && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Up) {
            StepUp();
            return true;
        }
        if (key->key() == Qt::Key_Down) {
            StepDown();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

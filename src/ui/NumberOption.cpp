#include "ui/NumberOption.h"

#include "settings/Conversions.h"
#include "ui/UpDown.h"

#include <QCheckBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace {

constexpr int kRowHeight = 24;
constexpr int kStepsWidth = 16; // UpDown's
constexpr int kGap = 6;

} // namespace

NumberOption::NumberOption(QWidget* parent, const char* name, bool checkable, const Texts& texts,
                           int min, int max, int fallback, int x, int y, int beforeWidth,
                           int numberWidth)
    : QObject(parent), m_min(min), m_max(max), m_lastNumber(std::clamp(fallback, min, max)) {
    const QString base = QLatin1String(name);
    setObjectName(base);
    QWidget* before = nullptr;
    if (checkable) {
        m_box = new QCheckBox(texts.before, parent);
        m_box->setObjectName(QStringLiteral("chk") + base);
        before = m_box;
        connect(m_box, &QCheckBox::clicked, this, [this](bool checked) {
            ShowChecked(checked);
            emit Changed(Value());
        });
    } else {
        m_label = new QLabel(texts.before, parent);
        m_label->setObjectName(QStringLiteral("lbl") + base);
        m_label->setFocusPolicy(Qt::NoFocus);
        before = m_label;
    }
    before->setGeometry(x, y + 1, beforeWidth, kRowHeight - 2);

    m_number = new QLineEdit(QString::number(m_lastNumber), parent);
    m_number->setObjectName(QStringLiteral("edt") + base);
    m_number->setGeometry(x + beforeWidth, y, numberWidth, kRowHeight);
    m_number->setValidator(new QIntValidator(0, max, m_number));
    m_number->setAccessibleName(texts.numberName);
    QPalette p = m_number->palette();
    p.setColor(QPalette::Base, Qt::black);
    p.setColor(QPalette::Text, parent->palette().color(QPalette::WindowText));
    m_number->setPalette(p);
    connect(m_number, &QLineEdit::textEdited, this, &NumberOption::NumberEdited);

    m_steps = new UpDown(m_number, min, max, m_lastNumber, parent);
    m_steps->setObjectName(QStringLiteral("ud") + base);
    // A step writes the number as typed text would.
    m_steps->SetWriter([this](const QString& text) {
        m_number->setText(text);
        NumberEdited();
    });

    m_unit = new QLabel(texts.after, parent);
    m_unit->setObjectName(QStringLiteral("lbl") + base + QStringLiteral("Unit"));
    m_unit->setFocusPolicy(Qt::NoFocus);
    const int unitX = m_steps->geometry().right() + 1 + kGap;
    m_unit->setGeometry(unitX, y + 4, m_unit->sizeHint().width() + 2, kRowHeight - 8);

    for (QWidget* w : std::initializer_list<QWidget*>{before, m_number, m_steps, m_unit})
        if (w)
            w->setToolTip(texts.tip);
    if (m_box)
        m_box->setAccessibleDescription(texts.tip);
    m_number->setAccessibleDescription(texts.tip);
    ShowChecked(!m_box);
}

NumberOption::NumberOption(QWidget* parent, Setting key, const Texts& texts, int x, int y,
                           int beforeWidth, int numberWidth)
    : NumberOption(parent, Describe(key).name.data(), SettingRangeOf(key).ZeroIsOff(), texts,
                   SettingRangeOf(key).low, SettingRangeOf(key).high,
                   SettingRangeOf(key).ZeroIsOff() ? SettingRangeOf(key).offShows
                                                   : SettingDefaultNumber(key),
                   x, y, beforeWidth, numberWidth) {}

int NumberOption::Value() const {
    if (m_box && !m_box->isChecked())
        return 0;
    return m_lastNumber;
}

void NumberOption::SetValue(int value) {
    const bool inRange = value >= m_min && value <= m_max;
    if (inRange)
        m_lastNumber = value;
    m_number->setText(QString::number(m_lastNumber));
    m_steps->SetPosition(m_lastNumber);
    if (m_box) {
        m_box->setChecked(inRange);
        ShowChecked(inRange);
    }
}

void NumberOption::SetEnabled(bool enabled) {
    if (m_box)
        m_box->setEnabled(enabled);
    if (m_label)
        m_label->setEnabled(enabled);
    m_unit->setEnabled(enabled);
    ShowChecked(enabled && (!m_box || m_box->isChecked()));
}

QWidget* NumberOption::First() const {
    return m_box ? static_cast<QWidget*>(m_box) : m_number;
}

void NumberOption::NumberEdited() {
    int number = 0;
    // A number on its way ("" or "3" of "30" is fine too) is stored once it
    // is one the option takes.
    if (!TryStrToInt(m_number->text(), number) || number < m_min || number > m_max)
        return;
    m_lastNumber = number;
    if (!m_box || m_box->isChecked())
        emit Changed(Value());
}

void NumberOption::ShowChecked(bool checked) {
    m_number->setEnabled(checked);
    m_steps->setEnabled(checked);
}

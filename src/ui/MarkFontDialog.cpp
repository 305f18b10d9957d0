#include "ui/MarkFontDialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontInfo>
#include <QLayout>
#include <QList>
#include <QPushButton>

namespace {

// The chooser names a family that more than one foundry makes
// "Family [Foundry]"; the settings keep the face name alone.
QString FaceName(const QString& family) {
    const qsizetype bracket = family.lastIndexOf(QLatin1String(" ["));
    if (bracket > 0 && family.endsWith(QLatin1Char(']')))
        return family.left(bracket);
    return family;
}

} // namespace

MarkFontDialog::MarkFontDialog(const MarkFont& initial, QWidget* parent)
    : QFontDialog(parent), m_initial(initial), m_colour(initial.color),
      m_colourButton(new QPushButton(QStringLiteral("颜色..."), this)) {
    setWindowTitle(QStringLiteral("字体"));
    // Qt's own chooser: it offers the four styles and takes the colour
    // button; as a top-level dialog it gives Enter to OK and Escape to Cancel.
    setOptions(QFontDialog::DontUseNativeDialog);

    // The face that draws the watermark: the named one, or its substitute.
    // Sizes go in points, as the settings hold them, whatever the screen's
    // resolution.
    const QFont drawn = initial.ToQFont();
    QFont shown(QFontInfo(drawn).family());
    const int size = initial.size < 0 ? -initial.size : initial.size;
    shown.setPointSize(size < 1 ? 1 : size);
    shown.setBold(drawn.bold());
    shown.setItalic(drawn.italic());
    shown.setUnderline(drawn.underline());
    shown.setStrikeOut(drawn.strikeOut());
    setCurrentFont(shown);
    m_opened = currentFont();

    PaintSwatch();
    connect(m_colourButton, &QPushButton::clicked, this, &MarkFontDialog::PickColour);
    // The colour is an effect, as strike-out and underline are: the button
    // goes under their two boxes.
    const QList<QCheckBox*> effects = findChildren<QCheckBox*>();
    QWidget* group = effects.isEmpty() ? nullptr : effects.constFirst()->parentWidget();
    if (group && group != this && group->layout())
        group->layout()->addWidget(m_colourButton);
    else if (auto* buttons = findChild<QDialogButtonBox*>())
        buttons->addButton(m_colourButton, QDialogButtonBox::ActionRole);
}

MarkFont MarkFontDialog::Chosen() const {
    // Each part the user did not change keeps the watermark's own value: the
    // name "宋体" stays "宋体", a size of -18 stays -18, and a style the
    // chooser cannot show for this face is not lost.
    MarkFont chosen = m_initial;
    chosen.color = m_colour;
    const QFont now = currentFont();
    if (now.family() != m_opened.family())
        chosen.name = FaceName(now.family());
    const auto follow = [&](bool was, bool is, int flag) {
        if (was != is)
            chosen.styles = is ? (chosen.styles | flag) : (chosen.styles & ~flag);
    };
    follow(m_opened.bold(), now.bold(), fsBold);
    follow(m_opened.italic(), now.italic(), fsItalic);
    follow(m_opened.underline(), now.underline(), fsUnderline);
    follow(m_opened.strikeOut(), now.strikeOut(), fsStrikeOut);
    const int size = qRound(now.pointSizeF());
    if (size != qRound(m_opened.pointSizeF()) && size > 0)
        chosen.size = size;
    return chosen;
}

void MarkFontDialog::PickColour() {
    const QColor c = QColorDialog::getColor(TColorToQColor(m_colour), this);
    if (c.isValid()) {
        m_colour = QColorToTColor(c);
        PaintSwatch();
    }
}

void MarkFontDialog::PaintSwatch() {
    QPixmap swatch(32, 14);
    swatch.fill(TColorToQColor(m_colour));
    m_colourButton->setIcon(QIcon(swatch));
    m_colourButton->setIconSize(swatch.size());
}

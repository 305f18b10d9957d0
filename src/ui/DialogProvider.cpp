#include "ui/DialogProvider.h"

#include <QCloseEvent>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A yes/no box that only an answer closes: no Escape, no close box.
class ConfirmBox final : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape)
            return;
        QMessageBox::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override {
        if (!clickedButton()) {
            event->ignore();
            return;
        }
        QMessageBox::closeEvent(event);
    }
};

void paintSwatch(QPushButton* b, TColor c) {
    QPixmap swatch(32, 14);
    swatch.fill(TColorToQColor(c));
    b->setIcon(QIcon(swatch));
    b->setIconSize(swatch.size());
}

} // namespace

std::optional<TColor> QtDialogProvider::PickColor(QWidget* owner, TColor initial) {
    const QColor c = QColorDialog::getColor(TColorToQColor(initial), owner);
    if (!c.isValid())
        return std::nullopt;
    return QColorToTColor(c);
}

std::optional<MarkFont> QtDialogProvider::PickFont(QWidget* owner, const MarkFont& initial) {
    // Face, the four styles and the size come from Qt's font dialog; the
    // colour button below it completes the choice.
    QDialog dialog(owner);
    dialog.setWindowTitle(QStringLiteral("字体"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* fonts = new QFontDialog(initial.ToQFont(), &dialog);
    fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    fonts->setWindowFlags(Qt::Widget);
    layout->addWidget(fonts);
    TColor colour = initial.color;
    auto* colourButton = new QPushButton(QStringLiteral("颜色..."), &dialog);
    paintSwatch(colourButton, colour);
    QObject::connect(colourButton, &QPushButton::clicked, &dialog, [&] {
        const QColor c = QColorDialog::getColor(TColorToQColor(colour), &dialog);
        if (c.isValid()) {
            colour = QColorToTColor(c);
            paintSwatch(colourButton, colour);
        }
    });
    layout->addWidget(colourButton, 0, Qt::AlignLeft);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    MarkFont chosen = initial;
    chosen.SetFrom(fonts->currentFont());
    chosen.color = colour;
    return chosen;
}

QString QtDialogProvider::PickFolder(QWidget* owner, const QString& title) {
    QFileDialog dialog(owner, title);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setLabelText(QFileDialog::LookIn, title);
    dialog.setDirectory(QDir::homePath());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

bool QtDialogProvider::Confirm(QWidget* owner, const QString& title, const QString& text) {
    ConfirmBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, owner);
    box.setWindowFlag(Qt::WindowCloseButtonHint, false);
    box.setDefaultButton(QMessageBox::Yes);
    box.setWindowModality(Qt::ApplicationModal);
    return box.exec() == QMessageBox::Yes;
}

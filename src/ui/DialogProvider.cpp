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

// A yes/no box that only an answer closes: no Escape, no close box, and a
// close request from the window manager is turned down.
class ConfirmBox final : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->matches(QKeySequence::Cancel))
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
    // Folders only, and none made from here.
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog |
                      QFileDialog::ReadOnly);
    if (auto* newFolder = dialog.findChild<QWidget*>(QStringLiteral("newFolderButton")))
        newFolder->hide();
    // The title is also the instruction above the folders.
    dialog.setLabelText(QFileDialog::LookIn, title);
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("目录:"));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("确定"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("取消"));
    dialog.setDirectory(QDir::homePath());
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

bool QtDialogProvider::Confirm(QWidget* owner, const QString& title, const QString& text) {
    // Questions may separate their lines by a single CR; a label breaks lines
    // only at LF.
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    ConfirmBox box(QMessageBox::Question, title, shown, QMessageBox::Yes | QMessageBox::No, owner);
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    // A title bar without a close button. Set after the modality, which
    // would bring the default buttons back.
    box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::MSWindowsFixedSizeDialogHint);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
    box.button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
    box.setDefaultButton(QMessageBox::Yes);
    box.exec();
    return box.clickedButton() == box.button(QMessageBox::Yes);
}

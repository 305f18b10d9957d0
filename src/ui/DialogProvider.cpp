#include "ui/DialogProvider.h"

#include "ui/MarkFontDialog.h"

#include <QCloseEvent>
#include <QColorDialog>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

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

} // namespace

std::optional<TColor> QtDialogProvider::PickColor(QWidget* owner, TColor initial) {
    const QColor c = QColorDialog::getColor(TColorToQColor(initial), owner);
    if (!c.isValid())
        return std::nullopt;
    return QColorToTColor(c);
}

std::optional<MarkFont> QtDialogProvider::PickFont(QWidget* owner, const MarkFont& initial) {
    MarkFontDialog dialog(initial, owner);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Chosen();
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

// The root-folder commands of the first tab: pick the root, open the root or
// today's folder, empty today's folder after a question.
#include "app/ufrmMain.h"
#include "app/ufrmMainUi.h"

#include "common/DeleteTree.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>

namespace {

// An empty text names no folder (QFileInfo would take it for the current one).
bool directoryExists(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

bool blank(const QString& text) {
    for (QChar c : text)
        if (c.unicode() > 0x20)
            return false;
    return true;
}

} // namespace

void TfrmMain::btnBrowserFolderClick() {
    QString path = m_dialogs->PickFolder(this, QStringLiteral("选择目录"));
    if (blank(path))
        return;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    SetEditText(ui->edtRootSavePath, path);
    // Written even when the edit already showed it.
    TellIfRefused(StoreSetting(Setting::RootSavePath, path));
}

void TfrmMain::btnOpenRootFolderClick() {
    if (!directoryExists(FRootPath)) {
        SetMessage(QStringLiteral("根目录不存在！"));
        return;
    }
    if (m_platform.shell)
        m_platform.shell->Open(FRootPath);
}

void TfrmMain::btnOpenTodayFolderClick() {
    const QString today = TodayFolder();
    if (!directoryExists(today)) {
        SetMessage(QStringLiteral("今天目录不存在！"));
        return;
    }
    if (m_platform.shell)
        m_platform.shell->Open(today);
}

void TfrmMain::btnCleanTodayPicClick() {
    // Lines are separated by a single CR, as the message box expects.
    if (!ConfirmMsg(QStringLiteral("清空后不能恢复，是否继续清空？\r\r【是】清空\r【否】取消")))
        return;
    const QString today = TodayFolder();
    if (!directoryExists(today)) {
        SetMessage(QStringLiteral("目录不存在！"));
        return;
    }
    const QStringList left = DeleteTree().Run(today);
    // Whatever could not go is said plainly, not covered by a success message.
    SetMessage(left.isEmpty() ? QStringLiteral("清空今天截图成功！")
                              : QStringLiteral("部分截图未能删除！"));
}

bool TfrmMain::ConfirmMsg(const QString& text) {
    QWidget* owner = QApplication::activeWindow();
    return m_dialogs->Confirm(owner ? owner : this, QStringLiteral("确认"), text);
}

#include "app/FolderPanel.h"

#include "capture/ShotFiles.h"
#include "common/Clock.h"
#include "common/DeleteTree.h"
#include "desktop/ShellOpener.h"
#include "settings/Settings.h"
#include "ui/DialogProvider.h"

#include <QApplication>
#include <QFileInfo>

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

void FolderPanel::btnBrowserFolderClick() {
    QString path = m_links.dialogs->PickFolder(m_links.window, QStringLiteral("选择目录"));
    if (blank(path))
        return;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    m_links.setRootText(path);
    // Written even when the edit already showed it.
    m_links.tellIfRefused(StoreSetting(Setting::RootSavePath, path));
}

void FolderPanel::btnOpenRootFolderClick() {
    OpenOrSay(m_links.rootPath(), QStringLiteral("根目录不存在！"));
}

void FolderPanel::btnOpenTodayFolderClick() {
    OpenOrSay(TodayFolder(), QStringLiteral("今天目录不存在！"));
}

void FolderPanel::OpenOrSay(const QString& folder, const QString& missing) {
    if (!directoryExists(folder)) {
        m_links.say(missing);
        return;
    }
    if (m_links.shell)
        m_links.shell->Open(folder);
}

void FolderPanel::btnCleanTodayPicClick() {
    // Lines are separated by a single CR, as the message box expects.
    if (!ConfirmMsg(QStringLiteral("清空后不能恢复，是否继续清空？\r\r【是】清空\r【否】取消")))
        return;
    const QString today = TodayFolder();
    if (!directoryExists(today)) {
        m_links.say(QStringLiteral("目录不存在！"));
        return;
    }
    const QStringList left = DeleteTree().Run(today);
    // Whatever could not go is said plainly, not covered by a success message.
    m_links.say(left.isEmpty() ? QStringLiteral("清空今天截图成功！")
                               : QStringLiteral("部分截图未能删除！"));
}

bool FolderPanel::ConfirmMsg(const QString& text) {
    QWidget* owner = QApplication::activeWindow();
    return m_links.dialogs->Confirm(owner ? owner : m_links.window, QStringLiteral("确认"), text);
}

QString FolderPanel::TodayFolder() const {
    return DayFolder(m_links.rootPath(), Clock::Date());
}

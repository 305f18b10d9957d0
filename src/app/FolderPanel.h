#pragma once

#include <QString>
#include <functional>

class DialogProvider;
class ShellOpener;
class QWidget;

// The root-folder commands of the first tab ("保存目录"): pick the root,
// open the root or today's folder, empty today's folder after a question.
// The window holds one.
class FolderPanel final {
public:
    // What the panel works with; everything outlives it.
    struct Links {
        // The owner of the dialogs when no window of the program is active.
        QWidget* window = nullptr;
        DialogProvider* dialogs = nullptr;
        // May be null: opening a folder then does nothing.
        ShellOpener* shell = nullptr;
        // The root folder in use.
        std::function<QString()> rootPath;
        // Puts a picked root into the root's edit (its handler runs).
        std::function<void(const QString&)> setRootText;
        // The status bar's message.
        std::function<void(const QString&)> say;
        // Takes a store's result; a refused write is told.
        std::function<void(bool stored)> tellIfRefused;
    };

    explicit FolderPanel(Links links) : m_links(std::move(links)) {}

    // ---- handlers ----
    void btnBrowserFolderClick();
    void btnOpenRootFolderClick();
    void btnOpenTodayFolderClick();
    void btnCleanTodayPicClick();

private:
    // Today's folder under the root, by the clock. A shot's own day folder
    // is fixed when it is asked for (ShotOrder::DayFolder).
    QString TodayFolder() const;
    bool ConfirmMsg(const QString& text);
    // Opens `folder` in the desktop's file manager, or says `missing` when
    // it is no folder.
    void OpenOrSay(const QString& folder, const QString& missing);

    Links m_links;
};

// The folder commands of the first tab on fakes (picker, question, file
// manager) and real folders: picking the root, opening the root and today's
// folder, emptying today's folder; and the real picker and question box.
#include "app/ufrmMain.h"
#include "capture/ShotFiles.h"
#include "common/FileStore.h"
#include "settings/IniHelper.h"
#include "support/TestFiles.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMutex>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

struct Window {
    static QString RootPath(TfrmMain& w) { return w.RootPath(); }
};

namespace {

const QString kQuestion =
    QStringLiteral("清空后不能恢复，是否继续清空？\r\r【是】清空\r【否】取消");

// A window whose root folder is `root` (stored before start-up).
std::unique_ptr<TfrmMain> windowOnRoot(WindowFixture& fx, const QString& root) {
    fx.WriteConfig({QStringLiteral("RootSavePath=") + root});
    return fx.MakeWindow();
}

// Every entry under `folder`, relative, sorted; links are not entered.
QStringList tree(const QString& folder) {
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(folder).relativeFilePath(it.next());
    out.sort();
    return out;
}

// A folder beside the root with two pictures of its own; ends in "/".
QString outsideFolder(WindowFixture& fx) {
    const QString outside = fx.Dir() + QStringLiteral("/outside/");
    WriteAll(outside + QStringLiteral("keep.jpg"), "outside");
    WriteAll(outside + QStringLiteral("folder/keep.jpg"), "outside too");
    return outside;
}

// Runs `act` on the application-modal widget once it is up.
template <typename F> void whenModal(F act) {
    QTimer::singleShot(0, [act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            whenModal(act);
            return;
        }
        act(modal);
    });
}

} // namespace

class TestFolderCommands : public QObject {
    Q_OBJECT
private slots:
    void pickedFolderEndsInOneSlash_data();
    void pickedFolderEndsInOneSlash();
    void pickingTheShownFolderWritesTheSettingAgain();
    void cancelledPickChangesNothing_data();
    void cancelledPickChangesNothing();
    void openRootFolder_data();
    void openRootFolder();
    void openTodayFolder();
    void noKeepsEverything();
    void yesDeletesEverythingInside();
    void yesWithoutTodayFolder();
    void linksGoAsLinks();
    void todayFolderThatIsALink();
    void otherFileSystemStaysAndTheWalkGoesOn();
    void confirmBoxNeedsAnAnswer_data();
    void confirmBoxNeedsAnAnswer();
    void folderPicker();
    void hardLinkedFileKeepsItsMode();
    void mountedFolderIsNotEntered();

    void cleanup() { FileStore::SetMountIdentityForTests(nullptr); }
};

void TestFolderCommands::pickedFolderEndsInOneSlash_data() {
    QTest::addColumn<QString>("picked");
    QTest::addColumn<QString>("root");
    QTest::newRow("file-system root") << "/"
                                      << "/";
    QTest::newRow("sub-folder") << "/srv/shots"
                                << "/srv/shots/";
    QTest::newRow("network path") << "//server/share/shots"
                                  << "//server/share/shots/";
    QTest::newRow("already ends in a slash") << "/srv/shots/"
                                             << "/srv/shots/";
}

void TestFolderCommands::pickedFolderEndsInOneSlash() {
    QFETCH(QString, picked);
    QFETCH(QString, root);
    WindowFixture fx;
    auto w = fx.MakeWindow();
    fx.fakes.dialogs->folders.push_back(picked);
    w->Folders().btnBrowserFolderClick();
    QCOMPARE(fx.fakes.dialogs->questions, QStringList{QStringLiteral("选择目录")});
    QCOMPARE(Control<QLineEdit>(*w, "edtRootSavePath")->text(), root);
    QCOMPARE(Window::RootPath(*w), root);
    QCOMPARE(ReadIniString(QStringLiteral("Main"), QStringLiteral("RootSavePath"), QString()),
             root);
    QVERIFY(fx.errors.isEmpty());
}

void TestFolderCommands::pickingTheShownFolderWritesTheSettingAgain() {
    WindowFixture fx;
    auto w = windowOnRoot(fx, QStringLiteral("/srv/shots/"));
    w->SetMessage(QStringLiteral("before"));
    // Something else changed the stored value behind the window's back.
    QVERIFY(WriteIniString(QStringLiteral("Main"), QStringLiteral("RootSavePath"),
                           QStringLiteral("/elsewhere/")));
    fx.fakes.dialogs->folders.push_back(QStringLiteral("/srv/shots"));
    w->Folders().btnBrowserFolderClick();
    QCOMPARE(Control<QLineEdit>(*w, "edtRootSavePath")->text(), QStringLiteral("/srv/shots/"));
    QCOMPARE(Window::RootPath(*w), QStringLiteral("/srv/shots/"));
    QCOMPARE(w->Message(), QStringLiteral("before"));
    QCOMPARE(ReadIniString(QStringLiteral("Main"), QStringLiteral("RootSavePath"), QString()),
             QStringLiteral("/srv/shots/"));
}

void TestFolderCommands::cancelledPickChangesNothing_data() {
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("picked");
    QTest::newRow("cancelled") << true << QString();
    QTest::newRow("blank path") << false << QStringLiteral(" \t ");
}

void TestFolderCommands::cancelledPickChangesNothing() {
    QFETCH(bool, cancel);
    QFETCH(QString, picked);
    WindowFixture fx;
    auto w = windowOnRoot(fx, QStringLiteral("/srv/shots/"));
    const QByteArray config = fx.ConfigBytes();
    if (!cancel)
        fx.fakes.dialogs->folders.push_back(picked);
    w->Folders().btnBrowserFolderClick();
    QCOMPARE(Control<QLineEdit>(*w, "edtRootSavePath")->text(), QStringLiteral("/srv/shots/"));
    QCOMPARE(Window::RootPath(*w), QStringLiteral("/srv/shots/"));
    QCOMPARE(fx.ConfigBytes(), config);
}

void TestFolderCommands::openRootFolder_data() {
    QTest::addColumn<QString>("root"); // "%1" stands for the fixture's folder
    QTest::addColumn<bool>("opens");
    QTest::newRow("existing") << "%1/shots/" << true;
    QTest::newRow("existing, no trailing slash") << "%1/shots" << true;
    QTest::newRow("missing") << "%1/nowhere/" << false;
    QTest::newRow("a file") << "%1/shots/file.jpg" << false;
    QTest::newRow("empty") << "" << false;
}

void TestFolderCommands::openRootFolder() {
    QFETCH(QString, root);
    QFETCH(bool, opens);
    WindowFixture fx;
    WriteAll(fx.Dir() + QStringLiteral("/shots/file.jpg"), "jpeg");
    if (root.contains(QLatin1String("%1")))
        root = root.arg(fx.Dir());
    auto w = windowOnRoot(fx, root);
    w->SetMessage(QStringLiteral("before"));
    w->Folders().btnOpenRootFolderClick();
    if (opens) {
        QCOMPARE(fx.fakes.shell->opened, QStringList{root});
        QCOMPARE(w->Message(), QStringLiteral("before"));
    } else {
        QVERIFY(fx.fakes.shell->opened.isEmpty());
        QCOMPARE(w->Message(), QStringLiteral("根目录不存在！"));
    }
    QVERIFY(fx.errors.isEmpty());
}

void TestFolderCommands::openTodayFolder() {
    WindowFixture fx;
    const QString root = fx.Dir() + QStringLiteral("/shots/");
    QDir().mkpath(root);
    auto w = windowOnRoot(fx, root);
    const QString today = DayFolder(root, fx.now.date());

    // Before the first shot of the day: reported, and nothing is created.
    w->Folders().btnOpenTodayFolderClick();
    QCOMPARE(w->Message(), QStringLiteral("今天目录不存在！"));
    QVERIFY(fx.fakes.shell->opened.isEmpty());
    QVERIFY(!QFileInfo::exists(today));
    QCOMPARE(tree(root), QStringList());

    QVERIFY(QDir().mkpath(today));
    w->SetMessage(QStringLiteral("before"));
    w->Folders().btnOpenTodayFolderClick();
    QCOMPARE(fx.fakes.shell->opened, QStringList{today});
    QCOMPARE(w->Message(), QStringLiteral("before"));

    // After midnight the command acts on the new day's folder.
    fx.now = fx.now.addDays(1);
    w->Folders().btnOpenTodayFolderClick();
    QCOMPARE(w->Message(), QStringLiteral("今天目录不存在！"));
    QCOMPARE(fx.fakes.shell->opened.size(), 1);
    const QString tomorrow = DayFolder(root, fx.now.date());
    QVERIFY(QDir().mkpath(tomorrow));
    w->Folders().btnOpenTodayFolderClick();
    QCOMPARE(fx.fakes.shell->opened, (QStringList{today, tomorrow}));
}

void TestFolderCommands::noKeepsEverything() {
    WindowFixture fx;
    const QString root = fx.Dir() + QStringLiteral("/shots/");
    const QString today = DayFolder(root, fx.now.date());
    WriteAll(today + QStringLiteral("09：00：00.jpg"), "jpeg");
    auto w = windowOnRoot(fx, root);
    w->SetMessage(QStringLiteral("before"));
    fx.fakes.dialogs->answers.push_back(false);
    w->Folders().btnCleanTodayPicClick();
    QCOMPARE(fx.fakes.dialogs->questions, QStringList{QStringLiteral("确认|") + kQuestion});
    QCOMPARE(tree(today), QStringList{QStringLiteral("09：00：00.jpg")});
    QCOMPARE(w->Message(), QStringLiteral("before"));
}

void TestFolderCommands::yesDeletesEverythingInside() {
    WindowFixture fx;
    const QString root = fx.Dir() + QStringLiteral("/shots/");
    const QString today = DayFolder(root, fx.now.date());
    const QString yesterday = DayFolder(root, fx.now.date().addDays(-1));
    WriteAll(today + QStringLiteral("09：00：00.jpg"), "jpeg");
    WriteAll(today + QStringLiteral("readonly.jpg"), "jpeg");
    QFile::setPermissions(today + QStringLiteral("readonly.jpg"), QFile::ReadOwner);
    WriteAll(today + QStringLiteral(".hidden.jpg"), "jpeg");
    WriteAll(today + QStringLiteral("sub/deeper/09：01：00.jpg"), "jpeg");
    WriteAll(today + QStringLiteral("locked/inside.jpg"), "jpeg");
    QFile::setPermissions(today + QStringLiteral("locked"), QFile::ReadOwner | QFile::ExeOwner);
    WriteAll(yesterday + QStringLiteral("23：59：59.jpg"), "jpeg");
    auto w = windowOnRoot(fx, root);
    fx.fakes.dialogs->answers.push_back(true);
    w->Folders().btnCleanTodayPicClick();
    QCOMPARE(w->Message(), QStringLiteral("清空今天截图成功！"));
    QVERIFY(!QFileInfo::exists(today));
    // Only today's folder goes.
    QCOMPARE(tree(root), QStringList({fx.now.date().addDays(-1).toString(Qt::ISODate),
                                      fx.now.date().addDays(-1).toString(Qt::ISODate) +
                                          QStringLiteral("/23：59：59.jpg")}));
    QVERIFY(fx.errors.isEmpty());
}

void TestFolderCommands::yesWithoutTodayFolder() {
    WindowFixture fx;
    const QString root = fx.Dir() + QStringLiteral("/shots/");
    QDir().mkpath(root);
    // A file where today's folder would be is no folder either.
    WriteAll(DayFolder(root, fx.now.date()).chopped(1), "jpeg");
    auto w = windowOnRoot(fx, root);
    fx.fakes.dialogs->answers = {true, true};
    w->Folders().btnCleanTodayPicClick();
    QCOMPARE(w->Message(), QStringLiteral("目录不存在！"));
    QVERIFY(QFileInfo(DayFolder(root, fx.now.date()).chopped(1)).isFile());
    fx.now = fx.now.addDays(1);
    w->SetMessage(QString());
    w->Folders().btnCleanTodayPicClick();
    QCOMPARE(w->Message(), QStringLiteral("目录不存在！"));
    QVERIFY(fx.errors.isEmpty());
}

void TestFolderCommands::linksGoAsLinks() {
    WindowFixture fx;
    const QString root = fx.Dir() + QStringLiteral("/shots/");
    const QString today = DayFolder(root, fx.now.date());
    const QString outside = outsideFolder(fx);
    QFile::setPermissions(outside + QStringLiteral("keep.jpg"), QFile::ReadOwner);
    WriteAll(today + QStringLiteral("09：00：00.jpg"), "jpeg");
    QVERIFY(QFile::link(outside + QStringLiteral("folder"), today + QStringLiteral("to-folder")));
    QVERIFY(QFile::link(outside + QStringLiteral("keep.jpg"), today + QStringLiteral("to-file")));
    QVERIFY(QDir().mkpath(today + QStringLiteral("sub")));
    QVERIFY(QFile::link(outside, today + QStringLiteral("sub/to-outside")));
    QVERIFY(QFile::link(outside + QStringLiteral("gone"), today + QStringLiteral("dangling")));
    const QStringList before = tree(outside);

    auto w = windowOnRoot(fx, root);
    fx.fakes.dialogs->answers.push_back(true);
    w->Folders().btnCleanTodayPicClick();
    QCOMPARE(w->Message(), QStringLiteral("清空今天截图成功！"));
    QVERIFY(!QFileInfo::exists(today) && !QFileInfo(today.chopped(1)).isSymLink());
    QCOMPARE(tree(outside), before);
    QCOMPARE(ReadAll(outside + QStringLiteral("keep.jpg")), QByteArray("outside"));
    QCOMPARE(QFile::permissions(outside + QStringLiteral("keep.jpg")) & QFile::WriteOwner,
             QFileDevice::Permissions());
    QCOMPARE(ReadAll(outside + QStringLiteral("folder/keep.jpg")), QByteArray("outside too"));
}

void TestFolderCommands::todayFolderThatIsALink() {
    WindowFixture fx;
    const QString root = fx.Dir() + QStringLiteral("/shots/");
    const QString today = DayFolder(root, fx.now.date());
    const QString outside = fx.Dir() + QStringLiteral("/outside");
    WriteAll(outside + QStringLiteral("/keep.jpg"), "outside");
    QDir().mkpath(root);
    QVERIFY(QFile::link(outside, today.chopped(1)));
    auto w = windowOnRoot(fx, root);
    fx.fakes.dialogs->answers.push_back(true);
    w->Folders().btnCleanTodayPicClick();
    // The link goes; the folder it pointed at is not emptied.
    QCOMPARE(w->Message(), QStringLiteral("清空今天截图成功！"));
    QVERIFY(!QFileInfo(today.chopped(1)).isSymLink());
    QCOMPARE(ReadAll(outside + QStringLiteral("/keep.jpg")), QByteArray("outside"));
}

void TestFolderCommands::otherFileSystemStaysAndTheWalkGoesOn() {
    WindowFixture fx;
    const QString root = fx.Dir() + QStringLiteral("/shots/");
    const QString today = DayFolder(root, fx.now.date());
    for (const char* name :
         {"a.jpg", "b.jpg", "c.jpg", "sub/d.jpg", "sub/mnt/held.jpg", "sub/e.jpg", "z/f.jpg"})
        WriteAll(today + QLatin1String(name), "jpeg");
    // A folder mounted from elsewhere, as the system would tell. Asked from
    // the storage sweep's thread too.
    QMutex askedLock;
    QStringList asked;
    FileStore::SetMountIdentityForTests([&](const QString& path) -> std::optional<quint64> {
        const QMutexLocker hold(&askedLock);
        asked << path;
        if (path.endsWith(QLatin1String("/sub/mnt")))
            return 0xFFFF'FFFFu;
        return std::nullopt;
    });
    auto w = windowOnRoot(fx, root);
    w->SetMessage(QStringLiteral("before"));
    fx.fakes.dialogs->answers.push_back(true);
    w->Folders().btnCleanTodayPicClick();
    QCOMPARE(w->Message(), QStringLiteral("部分截图未能删除！"));
    // Everything else went; the mounted folder and the folders above it stay.
    QCOMPARE(tree(today), QStringList({QStringLiteral("sub"), QStringLiteral("sub/mnt"),
                                       QStringLiteral("sub/mnt/held.jpg")}));
    {
        const QMutexLocker hold(&askedLock);
        QVERIFY(!asked.filter(QStringLiteral("/sub/mnt/")).size()); // never entered
    }
    QVERIFY(fx.errors.isEmpty());

    // Once it is unmounted, the next emptying finishes the job.
    FileStore::SetMountIdentityForTests(nullptr);
    fx.fakes.dialogs->answers.push_back(true);
    w->Folders().btnCleanTodayPicClick();
    QCOMPARE(w->Message(), QStringLiteral("清空今天截图成功！"));
    QVERIFY(!QFileInfo::exists(today));
}

void TestFolderCommands::hardLinkedFileKeepsItsMode() {
    WindowFixture fx;
    const QString root = fx.Dir() + QStringLiteral("/shots/");
    const QString today = DayFolder(root, fx.now.date());
    const QString outside = fx.Dir() + QStringLiteral("/outside.jpg");
    WriteAll(outside, "outside");
    QCOMPARE(::chmod(QFile::encodeName(outside).constData(), 0444), 0);
    WriteAll(today + QStringLiteral("sub/09：00：00.jpg"), "jpeg");
    for (const QString& link :
         {today + QStringLiteral("linked.jpg"), today + QStringLiteral("sub/linked.jpg")})
        QVERIFY(::link(QFile::encodeName(outside).constData(),
                       QFile::encodeName(link).constData()) == 0);

    auto w = windowOnRoot(fx, root);
    fx.fakes.dialogs->answers.push_back(true);
    w->Folders().btnCleanTodayPicClick();
    QCOMPARE(w->Message(), QStringLiteral("清空今天截图成功！"));
    QVERIFY(!QFileInfo::exists(today));
    // The file outside is as it was: its mode and content, now linked once.
    QCOMPARE(ReadAll(outside), QByteArray("outside"));
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(outside).constData(), &st), 0);
    QCOMPARE(st.st_mode & 07777, mode_t(0444));
    QCOMPARE(st.st_nlink, nlink_t(1));
}

void TestFolderCommands::mountedFolderIsNotEntered() {
    WindowFixture fx;
    const QString root = fx.Dir() + QStringLiteral("/shots/");
    const QString today = DayFolder(root, fx.now.date());
    const QString outside = outsideFolder(fx);
    WriteAll(today + QStringLiteral("09：00：00.jpg"), "jpeg");
    const QString mountPoint = today + QStringLiteral("mnt");
    QVERIFY(QDir().mkpath(mountPoint));
    // A bind mount of the same file system: the device alone would not tell.
    if (QProcess::execute(QStringLiteral("mount"),
                          {QStringLiteral("--bind"), outside, mountPoint}) != 0)
        QSKIP("cannot mount here (needs root and mount rights)");
    struct Unmount {
        QString path;
        ~Unmount() { QProcess::execute(QStringLiteral("umount"), {path}); }
    } unmount{mountPoint};
    const QStringList before = tree(outside);

    auto w = windowOnRoot(fx, root);
    fx.fakes.dialogs->answers.push_back(true);
    w->Folders().btnCleanTodayPicClick();
    QCOMPARE(w->Message(), QStringLiteral("部分截图未能删除！"));
    QCOMPARE(tree(outside), before);
    QCOMPARE(ReadAll(outside + QStringLiteral("folder/keep.jpg")), QByteArray("outside too"));
    QCOMPARE(tree(today).first(), QStringLiteral("mnt"));
    QVERIFY(!QFileInfo::exists(today + QStringLiteral("09：00：00.jpg")));
}

void TestFolderCommands::confirmBoxNeedsAnAnswer_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes") << "yes" << true;
    QTest::newRow("No") << "no" << false;
    QTest::newRow("Enter takes the default") << "enter" << true;
}

void TestFolderCommands::confirmBoxNeedsAnAnswer() {
    QFETCH(QString, answer);
    QFETCH(bool, yes);
    QtDialogProvider dialogs;
    QWidget owner;
    owner.show();
    // What the box showed, looked at once it has been answered.
    QMessageBox* box = nullptr;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    bool yesIsDefault = false;
    bool closeButton = true;
    Qt::WindowModality modality = Qt::NonModal;
    QString text;
    bool survivedEscapeAndClose = false;
    whenModal([&](QWidget* modal) {
        box = qobject_cast<QMessageBox*>(modal);
        if (!box) {
            modal->close();
            return;
        }
        title = box->windowTitle();
        icon = box->icon();
        buttons = box->standardButtons();
        yesIsDefault = box->defaultButton() == box->button(QMessageBox::Yes);
        closeButton = box->windowFlags().testFlag(Qt::WindowCloseButtonHint);
        modality = box->windowModality();
        text = box->text();
        QTest::keyClick(box, Qt::Key_Escape);
        box->close();
        survivedEscapeAndClose = box->isVisible();
        if (answer == QLatin1String("yes"))
            box->button(QMessageBox::Yes)->click();
        else if (answer == QLatin1String("no"))
            box->button(QMessageBox::No)->click();
        else
            QTest::keyClick(box, Qt::Key_Return);
    });
    QCOMPARE(dialogs.Confirm(&owner, QStringLiteral("确认"), kQuestion), yes);
    QVERIFY(box);
    QCOMPARE(title, QStringLiteral("确认"));
    QCOMPARE(icon, QMessageBox::Question);
    QCOMPARE(buttons, QMessageBox::Yes | QMessageBox::No);
    QVERIFY(yesIsDefault);
    QVERIFY(!closeButton);
    QCOMPARE(modality, Qt::ApplicationModal);
    QVERIFY(survivedEscapeAndClose);
    // Four lines, the second one empty.
    QCOMPARE(text.split(QLatin1Char('\n')),
             QStringList({QStringLiteral("清空后不能恢复，是否继续清空？"), QString(),
                          QStringLiteral("【是】清空"), QStringLiteral("【否】取消")}));
}

void TestFolderCommands::folderPicker() {
    QTemporaryDir dir;
    QtDialogProvider dialogs;
    for (bool accept : {true, false}) {
        QFileDialog* picker = nullptr;
        QString title, instruction;
        QFileDialog::FileMode mode = QFileDialog::AnyFile;
        bool dirsOnly = false;
        bool newFolderShown = true;
        whenModal([&](QWidget* modal) {
            picker = qobject_cast<QFileDialog*>(modal);
            if (!picker) {
                modal->close();
                return;
            }
            title = picker->windowTitle();
            instruction = picker->labelText(QFileDialog::LookIn);
            mode = picker->fileMode();
            dirsOnly = picker->testOption(QFileDialog::ShowDirsOnly);
            auto* newFolder = picker->findChild<QWidget*>(QStringLiteral("newFolderButton"));
            newFolderShown = !newFolder || newFolder->isVisible();
            picker->setDirectory(dir.path());
            if (accept)
                static_cast<QDialog*>(picker)->accept(); // protected in QFileDialog
            else
                picker->reject();
        });
        const QString picked = dialogs.PickFolder(nullptr, QStringLiteral("选择目录"));
        QVERIFY(picker);
        QCOMPARE(title, QStringLiteral("选择目录"));
        QCOMPARE(instruction, QStringLiteral("选择目录"));
        QCOMPARE(mode, QFileDialog::Directory);
        QVERIFY(dirsOnly);
        QVERIFY(!newFolderShown);
        QCOMPARE(picked, accept ? dir.path() : QString());
    }
}

QTEST_MAIN(TestFolderCommands)
#include "tst_foldercommands.moc"

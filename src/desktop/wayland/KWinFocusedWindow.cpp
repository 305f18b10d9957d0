#include "desktop/wayland/KWinFocusedWindow.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDir>
#include <QEvent>

namespace {

const QString kKWin = QStringLiteral("org.kde.KWin");
const QString kReportsPath = QStringLiteral("/io/github/snapvane/FrontWindow%1");
// Each object its own script and receiver, so that two in one program (a
// test's probe beside the window's) never take each other's.
int g_lastInstance = 0;
constexpr int kTimeoutMs = 2000;

// Tells the receiver the active window now and at every change of it or of
// its caption. Every argument is a string or a truth, never undefined, or
// KWin would drop the call.
const char* const kScript = R"(
var service = "%1";
// KWin 6 renamed the active "client" to the active "window"; the names this
// KWin has are the ones used.
var plasma6 = typeof workspace.windowActivated !== "undefined";
function active() {
    return plasma6 ? workspace.activeWindow : workspace.activeClient;
}
function tell() {
    var c = followed;
    callDBus(service, "%2", "io.github.snapvane.FrontWindow", "Front", c ? true : false,
             c ? String(c.caption || "") : "", c ? String(c.resourceClass || "") : "",
             c ? String(c.resourceName || "") : "", c ? String(c.desktopFileName || "") : "");
}
// Only the active window's caption matters: its signal is followed from its
// activation to the next (windows there before the script included).
var followed = null;
function activated(c) {
    try {
        if (followed)
            followed.captionChanged.disconnect(tell);
    } catch (e) {
        // The window is gone, and its signal with it.
    }
    followed = c;
    if (c)
        c.captionChanged.connect(tell);
    tell();
}
// The active window closed: KWin 6 may say so only by removing it.
function removed(c) {
    if (c !== followed)
        return;
    var now = active();
    activated(now === c ? null : now);
}
(plasma6 ? workspace.windowActivated : workspace.clientActivated).connect(activated);
(plasma6 ? workspace.windowRemoved : workspace.clientRemoved).connect(removed);
activated(active());
)";

} // namespace

class KWinFocusedWindow::Reports final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "io.github.snapvane.FrontWindow")
public:
    bool told = false;
    FocusAnswer answer;

public slots:
    Q_SCRIPTABLE void Front(bool active, const QString& caption, const QString& resourceClass,
                            const QString& resourceName, const QString& desktopFile) {
        told = true;
        if (!active) {
            answer = FocusAnswer::Nothing();
            return;
        }
        WindowIdentity window{caption, {}};
        for (const QString& name : {resourceClass, resourceName, desktopFile}) {
            if (!name.isEmpty() && !window.programs.contains(name))
                window.programs << name;
        }
        answer = FocusAnswer::Window(window);
    }
};

KWinFocusedWindow::KWinFocusedWindow(QDBusConnection bus)
    : m_bus(std::move(bus)), m_instance(++g_lastInstance),
      m_pluginName(QStringLiteral("snapvane-front-%1-%2")
                       .arg(QCoreApplication::applicationPid())
                       .arg(m_instance)) {}

KWinFocusedWindow::~KWinFocusedWindow() {
    if (!m_tried)
        return;
    m_bus.unregisterObject(kReportsPath.arg(m_instance));
    if (m_running) {
        // Waited for, briefly: a message still queued when the program ends
        // would leave the script running in KWin, reporting to nobody.
        m_bus.call(QDBusMessage::createMethodCall(kKWin, QStringLiteral("/Scripting"),
                                                  QStringLiteral("org.kde.kwin.Scripting"),
                                                  QStringLiteral("unloadScript"))
                       << m_pluginName,
                   QDBus::Block, kTimeoutMs / 4);
    }
}

bool KWinFocusedWindow::Connect() {
    if (m_tried)
        return m_running;
    m_tried = true;
    m_failure = QStringLiteral("KWin 没有加载报告前台窗口的脚本 (org.kde.kwin.Scripting)");
    if (!m_bus.isConnected())
        return false;
    m_reports = std::make_unique<Reports>();
    if (!m_bus.registerObject(kReportsPath.arg(m_instance), m_reports.get(),
                              QDBusConnection::ExportScriptableSlots))
        return false;
    m_script.setFileTemplate(QDir::tempPath() + QStringLiteral("/snapvane-front-XXXXXX.js"));
    if (!m_script.open())
        return false;
    m_script.write(QString::fromLatin1(kScript)
                       .arg(m_bus.baseService(), kReportsPath.arg(m_instance))
                       .toUtf8());
    m_script.flush();

    const QDBusMessage load =
        m_bus.call(QDBusMessage::createMethodCall(kKWin, QStringLiteral("/Scripting"),
                                                  QStringLiteral("org.kde.kwin.Scripting"),
                                                  QStringLiteral("loadScript"))
                       << m_script.fileName() << m_pluginName,
                   QDBus::Block, kTimeoutMs);
    if (load.type() != QDBusMessage::ReplyMessage || load.arguments().isEmpty()) {
        m_failure += QStringLiteral(": ") + load.errorMessage();
        return false;
    }
    const int id = load.arguments().at(0).toInt();
    if (id < 0)
        return false;
    // KWin names a loaded script's object by its number: /<id> up to Plasma
    // 5.27, /Scripting/Script<id> later.
    QDBusMessage run;
    for (const QString& path :
         {QStringLiteral("/%1").arg(id), QStringLiteral("/Scripting/Script%1").arg(id)}) {
        run = m_bus.call(QDBusMessage::createMethodCall(kKWin, path,
                                                        QStringLiteral("org.kde.kwin.Script"),
                                                        QStringLiteral("run")),
                         QDBus::Block, kTimeoutMs);
        if (run.type() == QDBusMessage::ReplyMessage)
            break;
    }
    if (run.type() != QDBusMessage::ReplyMessage) {
        m_failure += QStringLiteral(": ") + run.errorMessage();
        return false;
    }
    m_running = true;
    return true;
}

bool KWinFocusedWindow::Catch() {
    // KWin sends its reports and its replies over one connection, in order:
    // once it has answered this, every report it sent before is here, and
    // is handed to the receiver now (only its calls, nothing else queued).
    const QDBusMessage ping =
        m_bus.call(QDBusMessage::createMethodCall(kKWin, QStringLiteral("/"),
                                                  QStringLiteral("org.freedesktop.DBus.Peer"),
                                                  QStringLiteral("Ping")),
                   QDBus::Block, kTimeoutMs);
    QCoreApplication::sendPostedEvents(m_reports.get(), QEvent::MetaCall);
    return ping.type() == QDBusMessage::ReplyMessage;
}

SessionState::Support KWinFocusedWindow::Support() {
    if (Connect())
        return {true, QStringLiteral("前台窗口由 KWin 脚本报告 (org.kde.kwin.Scripting)")};
    return {false, m_failure};
}

FocusAnswer KWinFocusedWindow::Current() {
    if (!Connect())
        return FocusAnswer::Unknown(m_failure);
    if (!Catch())
        return FocusAnswer::Unknown(QStringLiteral("KWin 没有回答"));
    if (!m_reports->told)
        return FocusAnswer::Unknown(QStringLiteral("KWin 脚本尚未报告前台窗口"));
    return m_reports->answer;
}

#include "KWinFocusedWindow.moc"

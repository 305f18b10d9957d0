#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

class QProcess;

// The running sway, from outside: its commands, its window tree, its own
// capture of the screen (grim).
namespace Sway {

// Runs one swaymsg command; whether sway accepted it.
bool Run(const QString& command);
// The window tree as swaymsg prints it (JSON).
QByteArray Tree();
// The whole output as grim captures it, in Format_RGB32; null on failure.
QImage Grim();

// A window in the tree.
struct View {
    QString name;
    QString appId;
    // "xdg_shell" for a Wayland client, "xwayland" for an X one.
    QString shell;
    qint64 pid = 0;
    bool visible = false;
    // Where it is on the output, frame included.
    QRect rect;
};
QList<View> Views();

// Starts `program`, a Wayland client whose windows carry `appId`, waits for
// its window and puts it at `where`, floating and without a frame; whether
// all of that worked.
bool StartWindow(QProcess& process, const QString& program, const QString& appId,
                 const QRect& where);

} // namespace Sway

#pragma once

#include "desktop/InstanceChannel.h"

#include <QObject>
#include <functional>

// What the running instance offers on the session bus: three methods without
// arguments, each doing what one of the user's own keys does.
class InstanceService final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "io.github.snapvane.Snapvane.Instance")
public:
    using Handler = std::function<void(InstanceChannel::Command)>;
    explicit InstanceService(Handler handler);

public slots:
    // Shows and raises the window.
    Q_SCRIPTABLE void Activate();
    // Takes a picture, as the capture hotkey does.
    Q_SCRIPTABLE void Shot();
    // Hides or shows the window, as the show hotkey does.
    Q_SCRIPTABLE void Toggle();

private:
    Handler m_handler;
};

#pragma once

#include <QObject>
#include <QString>

// What the desktop says about the user's session: whether it is locked (or
// its screensaver is on) and how long nobody has touched keyboard or mouse.
// Nothing is asked of the system until a watch starts or a state is asked
// for, so a program that never pauses pays nothing.
class SessionState : public QObject {
    Q_OBJECT
public:
    // Whether the desktop lets a program know, and in words for the user how
    // it knows or why it cannot.
    struct Support {
        bool available = false;
        QString note;
    };

    using QObject::QObject;

    virtual Support LockSupport() = 0;
    virtual Support IdleSupport() = 0;

    // From on: LockedChanged follows the session; off: nothing is watched.
    virtual void WatchLock(bool on) = 0;
    // Locked or screensaver on, asked of the system now, so that a grab about
    // to be made knows before it reads the screen. When a source does not
    // answer, its last known state counts; false when nothing can tell.
    virtual bool Locked() = 0;

    // IdleChanged(true) once `ms` pass without input, IdleChanged(false) at
    // the next input; 0 stops watching.
    virtual void WatchIdle(qint64 ms) = 0;
    // As of the last change reported; false while not watching.
    virtual bool Idle() const = 0;

signals:
    void LockedChanged(bool locked);
    void IdleChanged(bool idle);
};

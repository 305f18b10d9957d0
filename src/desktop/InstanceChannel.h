#pragma once

#include <QObject>
#include <QString>

#include <memory>

// One running instance per settings file, and the way other processes reach
// it: a second start asks the running one to show itself, and command-line
// commands ask it for what its hotkeys do.
class InstanceChannel : public QObject {
    Q_OBJECT
public:
    enum class Command { Activate, Shot, Toggle };

    using QObject::QObject;
    ~InstanceChannel() override = default;

    // Takes the settings file for this process until it ends. False when
    // another instance holds it.
    virtual bool Claim() = 0;
    // Commands that came in before are delivered now, later ones as they come.
    virtual void Listen() = 0;
    // Has the instance holding the settings file carry out `command`. An
    // empty string once it has; otherwise why it could not.
    virtual QString Send(Command command) = 0;

signals:
    // A command from another process, on the user-interface thread.
    void Received(InstanceChannel::Command command);
};

// The channel of the settings file at `settingsPath`.
std::unique_ptr<InstanceChannel> CreateInstanceChannel(const QString& settingsPath);

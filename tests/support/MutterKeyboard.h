#pragma once

#include <QString>

#include <initializer_list>

// Keys through GNOME's remote desktop service, which needs no dialog: they
// reach the window that has the focus, as a user's would. The session lives
// as long as this object (and the test's bus connection) does.
class MutterKeyboard final {
public:
    MutterKeyboard() = default;
    MutterKeyboard(const MutterKeyboard&) = delete;
    MutterKeyboard& operator=(const MutterKeyboard&) = delete;
    ~MutterKeyboard();

    bool Start();
    // Presses the evdev key codes in order, then lets them go in reverse:
    // a chord such as Ctrl+F4.
    bool Press(std::initializer_list<unsigned> codes);

private:
    bool Session(const QString& method, const QVariantList& arguments);

    QString m_session;
};

#pragma once

#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

// What a user and a desktop see of the program: a client of its own on the
// X server that finds windows by owner and title, reads their state, presses
// keys and clicks through XTEST, and asks windows to close as a window
// manager would.
class XClient final {
public:
    XClient();
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    bool Ok() const;
    QSize ScreenSize() const;

    // Managed top-level windows (the window manager's client list) of the
    // process `pid` whose title is `title`; 0 when there is none.
    xcb_window_t FindWindow(qint64 pid, const QString& title);
    // True while the window manager lists the window (a taskbar shows it).
    bool Listed(xcb_window_t window);
    bool Viewable(xcb_window_t window);
    // The names of the atoms in the window's _NET_WM_STATE.
    QStringList NetWmState(xcb_window_t window);
    xcb_window_t ActiveWindow();
    // The top-left corner of the window's contents on the screen.
    QPoint Origin(xcb_window_t window);

    // Presses the keys in order and lets them go in reverse order.
    void PressChord(const QList<xcb_keysym_t>& keys);
    void Click(QPoint onScreen);
    // Turns the wheel at a point: positive steps away from the user (up),
    // negative towards (down).
    void Wheel(QPoint onScreen, int steps);
    // Asks the window to close, as the close box does (WM_DELETE_WINDOW).
    void RequestClose(xcb_window_t window);

private:
    xcb_atom_t Atom(const char* name);
    QList<quint32> Property32(xcb_window_t window, xcb_atom_t property, xcb_atom_t type);
    QString Utf8Property(xcb_window_t window, const char* property);
    xcb_keycode_t Keycode(xcb_keysym_t keysym);
    void FakeInput(quint8 type, quint8 detail, qint16 x = 0, qint16 y = 0);
    void Sync();

    xcb_connection_t* m_c = nullptr;
    xcb_screen_t* m_screen = nullptr;
    xcb_key_symbols_t* m_symbols = nullptr;
};

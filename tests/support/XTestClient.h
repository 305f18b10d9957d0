#pragma once

// Another client of the X server, doing what a user, a desktop or another
// program would: it puts windows on the screen, moves the pointer and reads
// its shape, presses keys and buttons through XTEST, holds key grabs, and
// reads what the window manager says about windows. Its own connection, so
// what it does reaches the program under test as it would from outside.

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

// Whether the tests run on an X server (the xcb platform).
bool OnX11();

// Runs the X server's `xset` with `arguments` (the screensaver: "s activate",
// "s reset"); true when it succeeded.
bool Xset(const QStringList& arguments);
// Why the running test function cannot run here, or nullptr: the one named
// `offscreenOnly` runs without an X server, every other one needs it.
const char* PlatformMismatch(const char* offscreenOnly);

// A reply from xcb, freed as xcb wants: with free().
struct XcbFree {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using XReply = std::unique_ptr<T, XcbFree>;

class XTestClient {
public:
    XTestClient();
    ~XTestClient();
    XTestClient(const XTestClient&) = delete;
    XTestClient& operator=(const XTestClient&) = delete;

    bool Ok() const;
    xcb_connection_t* Connection() const { return m_c; }
    xcb_window_t Root() const;
    QSize ScreenSize() const;
    // Returns once the server has handled everything sent so far.
    void Sync();

    // A window of one solid colour (0xRRGGBB), above everything and left
    // alone by the window manager.
    xcb_window_t Paint(const QRect& rect, quint32 rgb);
    void Recolour(xcb_window_t window, quint32 rgb);
    // A window above everything showing `picture`; the server paints it from
    // a pixmap, so it is on the screen as soon as this returns.
    xcb_window_t Show(const QImage& picture, QPoint at);

    void WarpPointer(QPoint onScreen);
    // The pointer's shape as XFixes reports it, and its top-left corner on
    // the desktop; a null image when the server has none to give.
    QImage Cursor(QPoint* topLeft);
    void Click(QPoint onScreen);
    // Turns the wheel at a point: positive steps away from the user (up),
    // negative towards (down).
    void Wheel(QPoint onScreen, int steps);

    void Key(xcb_keysym_t keysym, bool down);
    void Tap(xcb_keysym_t keysym);
    // Presses the keys in order and lets them go in reverse order.
    void PressChord(const QList<xcb_keysym_t>& keys);

    // The lock states a key grab has to cover: none, NumLock, CapsLock, both.
    static constexpr quint16 kLocks[4] = {0, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK,
                                          XCB_MOD_MASK_2 | XCB_MOD_MASK_LOCK};
    // Grabs the key with exactly these X modifier bits on the root window;
    // true when the server allowed it (nobody else holds it).
    bool GrabKey(quint16 modifiers, xcb_keysym_t keysym);
    void UngrabKey(quint16 modifiers, xcb_keysym_t keysym);
    // True when nobody else holds the combination in any lock state: this
    // client can take all of them (and gives them back at once). What this
    // process's Qt connection has sent (a grab let go) is handled first.
    bool CanTakeAll(quint16 modifiers, xcb_keysym_t keysym);

    // The managed top-level window (in the window manager's client list) of
    // the process `pid` with the title `title`; 0 when there is none.
    xcb_window_t FindWindow(qint64 pid, const QString& title);
    // True while the window manager lists the window (a taskbar shows it).
    bool Listed(xcb_window_t window);
    // The window manager's windows, bottom to top.
    QList<xcb_window_t> Stacking();
    bool Viewable(xcb_window_t window);
    // The names of the atoms in the window's _NET_WM_STATE.
    QStringList NetWmState(xcb_window_t window);
    bool Hidden(xcb_window_t window);
    xcb_window_t ActiveWindow();
    // The top-left corner of the window's contents on the screen.
    QPoint Origin(xcb_window_t window);
    // Asks the window to close, as its close box does (WM_DELETE_WINDOW).
    void RequestClose(xcb_window_t window);
    // Asks the window manager to minimise the window, as its title bar's
    // button does (WM_CHANGE_STATE to IconicState).
    void Iconify(xcb_window_t window);

private:
    xcb_atom_t Atom(const char* name);
    QList<quint32> Property32(xcb_window_t window, xcb_atom_t property, xcb_atom_t type);
    QString Utf8Property(xcb_window_t window, const char* property);
    xcb_keycode_t Keycode(xcb_keysym_t keysym);
    void FakeInput(quint8 type, quint8 detail, QPoint at = QPoint());

    xcb_connection_t* m_c = nullptr;
    xcb_screen_t* m_screen = nullptr;
    xcb_key_symbols_t* m_symbols = nullptr;
};

// Returns once the server has handled everything this process's own Qt
// connection has sent; nothing to do without one.
void SyncQtConnection();

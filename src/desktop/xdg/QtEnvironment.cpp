#include "desktop/QtEnvironment.h"

#include "desktop/xdg/OwnEnvironment.h"

void PrepareQtEnvironment() {
    // The program draws with the CPU only; without the GL integration Qt
    // loads no OpenGL libraries, which keeps the resident size down.
    SetOwnEnvironment("QT_XCB_GL_INTEGRATION", "none");
    // Nothing in the program runs on GLib's main loop (its dialogs are Qt's
    // own), so Qt's own event dispatcher serves: less code resident and less
    // work on each timer tick.
    SetOwnEnvironment("QT_NO_GLIB", "1");
    // The window changes a few small areas a second (the clock, a digit of
    // the countdown). Sent as plain images they cost one write; through
    // MIT-SHM each flush also brings back a completion event, which wakes
    // Qt's event reader and then this thread a second time. The screen grab
    // uses MIT-SHM on its own and is not affected.
    SetOwnEnvironment("QT_XCB_NO_MITSHM", "1");
}

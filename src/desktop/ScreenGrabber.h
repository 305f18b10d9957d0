#pragma once

#include "common/AppError.h"
#include "common/ScreenChoice.h"

#include <QDateTime>
#include <QImage>
#include <QRect>
#include <QString>
#include <functional>

// Copies the primary screen, or the screens chosen. A grab may finish at once (a shared-memory
// copy) or later (a request to the compositor or to a desktop portal); either way its result
// arrives through `done`, exactly once, on the user-interface thread, and grabs finish in the order
// they were asked for.
class ScreenGrabber {
public:
    struct Result {
        // The filled picture (the `target` given to Grab); null on failure.
        QImage* image = nullptr;
        // The pointer is already in the picture, drawn by the grab itself.
        bool pointerDrawn = false;
        // The density of the screen photographed: its physical pixels per
        // window pixel (1 at 96 dots per inch, 2 at 200 %), as the desktop
        // defines it. The picture itself is in physical pixels.
        qreal scale = 1.0;
        // Why the grab failed, in words for the user; empty on success.
        QString error;
        // The failure lasts (the desktop offers no way to read the screen):
        // later grabs fail with the same words until that changes, so it
        // needs telling only once.
        bool lasting = false;
        // When the screen was read, where the way tells (KWin's reply comes
        // as it takes the picture, the pixels later); invalid: just before
        // `done` was called.
        QDateTime readAt;
    };
    using Done = std::function<void(const Result&)>;

    virtual ~ScreenGrabber() = default;
    // The primary screen's rectangle on the desktop, in pixels; empty when
    // it is not known (yet).
    virtual QRect PrimaryRect() = 0;
    // Whether pictures taken this way can show the pointer at all.
    virtual bool CanIncludePointer() const = 0;
    // How long after a grab is asked for this way reads the screen when the
    // desktop answers as it normally does, in milliseconds. A picture read
    // later than that does not show the moment it was asked for.
    virtual int AccuracyMs() const { return kDefaultAccuracyMs; }
    static constexpr int kDefaultAccuracyMs = 2000;
    // Fills `target` with the primary screen in Format_RGB32 and calls
    // `done`, before returning or later. `target` must stay alive until then.
    // While the screen keeps its size a fast path reuses the memory behind
    // `target` and allocates nothing.
    virtual void Grab(QImage& target, bool includePointer, Done done) = 0;
    // The next Grab is a user's (the button, a hotkey, a command): someone is
    // there to answer the desktop. A way that stopped asking the desktop by
    // itself, after a question nobody answered, asks again for it.
    virtual void UserAsks() {}
    // The same for the `screens` chosen, in physical pixels: All spans the
    // bounding rectangle of every screen, each in its place, black where no
    // screen is. A choice this way cannot take fails with CannotTake's words,
    // marked as lasting; the primary screen is always taken.
    virtual void GrabScreens(QImage& target, ScreenChoice screens, bool includePointer, Done done) {
        if (screens == ScreenChoice::Primary) {
            Grab(target, includePointer, std::move(done));
            return;
        }
        Result result;
        result.error = CannotTake(screens);
        result.lasting = true;
        done(result);
    }
    // Why this way cannot take `screens`, in words for the user; empty when
    // it can.
    virtual QString CannotTake(ScreenChoice screens) const {
        if (screens == ScreenChoice::Primary)
            return {};
        return QStringLiteral("截取屏幕失败: 此桌面上只能截取主屏幕，不能截取“%1”")
            .arg(ScreenChoiceText(screens));
    }
    // How long before a scheduled grab Prepare is best called, in
    // milliseconds; 0 when this way gains nothing from it.
    virtual int PrepareLeadMs() { return 0; }
    // A grab is due in about PrepareLeadMs(): start reading the screen now,
    // so that the grab finds the picture (nearly) ready. The grab still
    // shows the screen as it is when the grab is asked for; a preparation
    // that came too early, or for the other pointer choice, is dropped.
    virtual void Prepare(bool includePointer) { (void)includePointer; }
    // The same for a grab of `screens`; only the primary screen gains from
    // it so far.
    void PrepareScreens(ScreenChoice screens, bool includePointer) {
        if (screens == ScreenChoice::Primary)
            Prepare(includePointer);
    }
    // Between shots: gives the memory behind the picture back to the system.
    // `target` is the image last filled by Grab; its pixels are lost and it
    // may become null. The next Grab fills it again.
    virtual void ReleaseMemory(QImage& target) = 0;

protected:
    // For a grab that is over before it returns: `grabNow` fills `target`
    // (with the pointer when asked) and returns the screen's scale, or throws
    // AppError, and `done` hears either at once.
    template <typename GrabNow>
    static void GrabAtOnce(QImage& target, bool includePointer, const Done& done,
                           GrabNow&& grabNow) {
        Result result;
        try {
            result.scale = grabNow();
            result.image = &target;
            result.pointerDrawn = includePointer;
        } catch (const AppError& e) {
            result.error = e.message();
        }
        done(result);
    }
};

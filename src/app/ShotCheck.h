#pragma once

#include "capture/ShotOrder.h"
#include "capture/ShotWriter.h"

#include <QDate>
#include <QImage>
#include <QString>

// Who asked for a shot: the user (the button, a hotkey, --shot) or the
// schedule.
enum class ShotOrigin { User, Schedule };

// A check's answer: go on, or leave the shot out and say why in the status
// bar (an empty reason: leave the status bar as it is).
struct ShotVerdict {
    bool go = true;
    QString reason;
    static ShotVerdict Go() { return {}; }
    static ShotVerdict Skip(const QString& why) { return {false, why}; }
};

// A picture as written: the description it was made by, where it went, how
// big it is, the day it was filed under and the watermark drawn on it.
struct WrittenPicture {
    ShotOrigin origin = ShotOrigin::User;
    ShotOrder order;
    QString path;
    qint64 bytes = 0;
    // The day of its folder: the day the shot was asked for, which near
    // midnight may be the day before the picture arrived.
    QDate day;
    DrawnMark mark;
};

// One party to every shot's path. The shot queue asks its checks in the
// order they were added; the first that leaves a shot out ends the asking.
// Each step lets every shot through unless overridden.
class ShotCheck {
public:
    virtual ~ShotCheck() = default;
    // Once a shot is described, before its grab is asked for: a reason to
    // take no picture now (low disk space, a locked session, a private
    // window in front).
    virtual ShotVerdict BeforeGrab(ShotOrigin origin, const ShotOrder& order);
    // With the raw grabbed screen, before the watermark is drawn on it: a
    // reason to drop this picture (an unchanged screen, a private window
    // that came to the front during the grab).
    virtual ShotVerdict AfterGrab(ShotOrigin origin, const ShotOrder& order, const QImage& screen);
    // The picture passed every check and was written.
    virtual void Written(const WrittenPicture& picture);
};

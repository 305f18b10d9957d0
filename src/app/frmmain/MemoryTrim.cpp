// The memory trim: every ten ticks, the process gives back what it can.
#include "app/ufrmMain.h"
#include "app/ufrmMainUi.h"

#include "app/ClearMemoryHelper.h"

#include <QLineEdit>

namespace {
// A schedule that shoots at least this often (in seconds) keeps the shot's
// memory through its trims. Given back, it costs the next shot its page
// faults again, on the window's thread (about 50 ms at 1920x1080 and 160 ms
// at 3840x2160 on a virtual machine); kept, it costs the picture and the
// encoded file (8.6 MB at 1920x1080, 33.5 MB at 3840x2160) while the schedule
// runs. Longer intervals, or no schedule, give it back after each shot.
constexpr int kKeepShotMemorySeconds = 60;
} // namespace

void TfrmMain::tmrClearMemoryTimer() {
    --tmrClearMemoryTag;
    if (tmrClearMemoryTag == 0) {
        // The memory of the shot goes back too, unless the schedule shoots
        // often enough that the next shot would only take it again.
        int interval = 0;
        const bool shootsOften = TryStrToInt(ui->edtInterval->text(), interval) &&
                                 interval <= kKeepShotMemorySeconds &&
                                 ShotDueWithin(kKeepShotMemorySeconds);
        if (!shootsOften)
            m_shots->ReleaseMemory();
        ClearMemory();
        tmrClearMemoryTag = 10;
    }
}

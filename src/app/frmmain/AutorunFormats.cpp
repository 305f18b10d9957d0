// Start at log-on, the program's date and time formats, and the memory trim.
#include "app/ufrmMain.h"
#include "app/ufrmMainUi.h"

#include "app/ClearMemoryHelper.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>

namespace {
const QString kAutorunName = QStringLiteral("Snapvane");
// A schedule that shoots at least this often (in seconds) keeps the shot's
// memory through its trims. Given back, it costs the next shot its page
// faults again, on the window's thread (about 50 ms at 1920x1080 and 160 ms
// at 3840x2160 on a virtual machine); kept, it costs the picture and the
// encoded file (8.6 MB at 1920x1080, 33.5 MB at 3840x2160) while the schedule
// runs. Longer intervals, or no schedule, give it back after each shot.
constexpr int kKeepShotMemorySeconds = 60;
} // namespace

void TfrmMain::ApplyAutorun() {
    const QString path = QCoreApplication::applicationFilePath();
    // The setting is written before the entry is touched.
    if (ui->ckbSysAutorun->isChecked()) {
        TellIfRefused(StoreTruthSetting(Setting::SysAutorun, true));
        m_platform.autorun->Write(kAutorunName, path);
    } else {
        TellIfRefused(StoreTruthSetting(Setting::SysAutorun, false));
        m_platform.autorun->Remove(kAutorunName);
    }
}

void TfrmMain::ckbSysAutorunClick() {
    ApplyAutorun();
}

void TfrmMain::ReadLocaleFormats() {
    const LocaleFormats::Formats user = m_platform.formats->Read();
    FLocaleDateFmt = user.shortDate;
    FLocaleTimeFmt = user.time;
}

void TfrmMain::SetLocaleFormats() {
    // A refusal goes unnoticed here: the program then keeps the user's
    // formats, and the conversions that need the forced ones say so.
    m_platform.formats->Set({QStringLiteral("yyyy-MM-dd"), QStringLiteral("HH:mm:ss")});
    const LocaleFormats::Formats now = m_platform.formats->Read();
    m_formats = FormatSettingsFor(now.shortDate, now.time);
}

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
            ReleaseShotMemory();
        ClearMemory();
        tmrClearMemoryTag = 10;
    }
}

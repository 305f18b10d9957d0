// Start at log-on, the program's date and time formats, and the memory trim.
#include "app/ufrmMain.h"

#include "app/ClearMemoryHelper.h"

#include <QCheckBox>
#include <QCoreApplication>

namespace {
const QString kAutorunName = QStringLiteral("Snapvane");
}

void TfrmMain::ApplyAutorun() {
    const QString path = QCoreApplication::applicationFilePath();
    // The setting is written before the entry is touched.
    if (ckbSysAutorun->isChecked()) {
        StoreString(Setting::SysAutorun, QStringLiteral("True"));
        m_platform.autorun->Write(kAutorunName, path);
    } else {
        StoreString(Setting::SysAutorun, QStringLiteral("False"));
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
        // The memory of the shot goes back too, unless a scheduled shot comes
        // before the next trim and would only take it again.
        if (!ShotDueWithin(10))
            ReleaseShotMemory();
        ClearMemory();
        tmrClearMemoryTag = 10;
    }
}

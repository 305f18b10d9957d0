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
        StoreString(QStringLiteral("SysAutorun"), QStringLiteral("True"));
        m_platform.autorun->Write(kAutorunName, path);
    } else {
        StoreString(QStringLiteral("SysAutorun"), QStringLiteral("False"));
        m_platform.autorun->Remove(kAutorunName);
    }
}

void TfrmMain::ckbSysAutorunClick() {
    ApplyAutorun();
}

void TfrmMain::ReadLocaleFormats() {
    FLocaleDateFmt = m_formats.shortDateFormat;
    FLocaleTimeFmt = m_formats.longTimeFormat;
}

void TfrmMain::SetLocaleFormats() {
    // Linux has no shared per-user format settings to force: the program's
    // own settings take the forms its texts rely on, and other programs are
    // left alone.
    m_formats = FormatSettings{};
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

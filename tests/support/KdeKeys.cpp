#include "support/KdeKeys.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

bool PressKdeKeys(const QString& helper, const QStringList& linuxKeyCodes) {
    const QString program = QFileInfo(helper).canonicalFilePath();
    const QString entry =
        QDir::homePath() + QStringLiteral("/.local/share/applications/snapvane-fake-key.desktop");
    QDir().mkpath(QFileInfo(entry).absolutePath());
    if (!QFileInfo::exists(entry)) {
        QFile f(entry);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write("[Desktop Entry]\nType=Application\nName=fake key\nExec=" + program.toUtf8() +
                "\nX-KDE-Wayland-Interfaces=org_kde_kwin_fake_input\n");
    }
    // KWin reads the entry live, after a moment; until then the helper sees
    // no fake input (status 2).
    int status = 2;
    for (int tries = 0; tries < 40 && status == 2; ++tries) {
        status = QProcess::execute(program, linuxKeyCodes);
        if (status == 2)
            QTest::qWait(250);
    }
    if (status != 0)
        qWarning() << "kde-fake-key ended with" << status;
    return status == 0;
}

bool OnKde() {
    return qEnvironmentVariable("XDG_CURRENT_DESKTOP")
        .split(QLatin1Char(':'))
        .contains(QStringLiteral("KDE"));
}

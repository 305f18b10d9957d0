#include "ProgramRun.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

ProgramRun::ProgramRun(const QString& builtExecutable) {
    if (!m_root.isValid())
        return;
    const QDir root(m_root.path());
    for (const char* sub : {"app", "home", "config", "bin", "shots"})
        if (!root.mkdir(QLatin1String(sub)))
            return;
    if (!QFile::copy(builtExecutable, ExePath()))
        return;
    const QString stub = root.filePath(QStringLiteral("bin/xdg-open"));
    const QByteArray script = "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" +
                              root.filePath(QStringLiteral("xdg-open.log")).toUtf8() + "'\n";
    if (!WriteAll(stub, script))
        return;
    const auto exec = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                      QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    if (!QFile::setPermissions(stub, exec) || !QFile::setPermissions(ExePath(), exec))
        return;

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), HomeDir());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), ConfigHome());
    env.insert(QStringLiteral("PATH"), root.filePath(QStringLiteral("bin")) + QLatin1Char(':') +
                                           env.value(QStringLiteral("PATH")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    m_process.setProcessEnvironment(env);
    m_process.setProgram(ExePath());
    m_process.setWorkingDirectory(HomeDir());
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_ready = true;
}

ProgramRun::~ProgramRun() {
    if (Running()) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString ProgramRun::ExePath() const {
    return m_root.filePath(QStringLiteral("app/snapvane"));
}

QString ProgramRun::ConfigPath() const {
    return m_root.filePath(QStringLiteral("app/Config.ini"));
}

QString ProgramRun::HomeDir() const {
    return m_root.filePath(QStringLiteral("home"));
}

QString ProgramRun::ConfigHome() const {
    return m_root.filePath(QStringLiteral("config"));
}

QString ProgramRun::ShotsDir() const {
    return m_root.filePath(QStringLiteral("shots"));
}

void ProgramRun::WriteConfig(const QStringList& lines) {
    WriteAll(ConfigPath(), Crlf(QStringList{QStringLiteral("[Main]")} + lines));
}

QByteArray ProgramRun::ConfigBytes() const {
    return ReadAll(ConfigPath());
}

void ProgramRun::SetEnvironment(const QString& name, const QString& value) {
    QProcessEnvironment env = m_process.processEnvironment();
    env.insert(name, value);
    m_process.setProcessEnvironment(env);
}

void ProgramRun::RemoveEnvironment(const QString& name) {
    QProcessEnvironment env = m_process.processEnvironment();
    env.remove(name);
    m_process.setProcessEnvironment(env);
}

bool ProgramRun::Start() {
    m_process.start();
    return m_process.waitForStarted(10000);
}

void ProgramRun::Kill() {
    m_process.kill();
    m_process.waitForFinished(10000);
}

bool ProgramRun::WaitForExit(int ms) {
    return !Running() || m_process.waitForFinished(ms);
}

QString ProgramRun::Stderr() {
    m_stderr += m_process.readAllStandardError();
    return QString::fromUtf8(m_stderr);
}

int ProgramRun::RunAgain(const QStringList& arguments, QString* errors) {
    QProcess again;
    again.setProcessEnvironment(m_process.processEnvironment());
    again.setWorkingDirectory(HomeDir());
    again.start(ExePath(), arguments);
    const bool ended = again.waitForFinished(30000);
    *errors = QString::fromUtf8(again.readAllStandardError());
    if (!ended) {
        again.kill();
        again.waitForFinished(5000);
        return -1;
    }
    return again.exitStatus() == QProcess::NormalExit ? again.exitCode() : -1;
}

QStringList ProgramRun::Pictures() const {
    QStringList pictures;
    const QDir shots(ShotsDir());
    for (const QString& day : shots.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        for (const QString& name :
             QDir(shots.filePath(day))
                 .entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name))
            pictures << day + QLatin1Char('/') + name;
    }
    return pictures;
}

QStringList ProgramRun::Opened() const {
    // No log yet: the stub has not been called.
    const QString log = m_root.filePath(QStringLiteral("xdg-open.log"));
    if (!QFile::exists(log))
        return {};
    return QString::fromUtf8(ReadAll(log)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

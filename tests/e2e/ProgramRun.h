#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// One run of the built program in a sandbox of its own: a copy of the
// executable in a fresh folder (so "Config.ini" lands beside it), a home and
// a configuration folder of its own, and a stub xdg-open first on PATH that
// notes what it was asked to open.
class ProgramRun final {
public:
    explicit ProgramRun(const QString& builtExecutable);
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    bool Ready() const { return m_ready; }
    QString ExePath() const;
    QString ConfigPath() const;
    QString HomeDir() const;
    QString ConfigHome() const;
    // A folder for pictures, outside the program's own folders.
    QString ShotsDir() const;

    // Writes "Config.ini" in the private-profile form from "Key=Value" lines.
    void WriteConfig(const QStringList& lines);
    QByteArray ConfigBytes() const;

    // The program's environment, before Start: `name` set to `value`, or
    // removed. It starts with this process's own, on X11 (QT_QPA_PLATFORM=xcb).
    void SetEnvironment(const QString& name, const QString& value);
    void RemoveEnvironment(const QString& name);

    bool Start();
    qint64 Pid() const { return m_process.processId(); }
    bool Running() const { return m_process.state() != QProcess::NotRunning; }
    bool WaitForExit(int ms);
    // Ends the program at once, as kill -9 does.
    void Kill();
    int ExitCode() const { return m_process.exitCode(); }
    bool ExitedNormally() const { return m_process.exitStatus() == QProcess::NormalExit; }
    // What the program wrote on stderr so far.
    QString Stderr();
    // Runs the same program once more, as a user would from a shell, with
    // `arguments`; returns its exit code (-1 when it did not end normally)
    // and what it wrote on stderr.
    int RunAgain(const QStringList& arguments, QString* errors);

    // "day/name" of every picture under ShotsDir(), sorted.
    QStringList Pictures() const;
    // The folders the stub xdg-open was asked to open.
    QStringList Opened() const;

private:
    QTemporaryDir m_root;
    QProcess m_process;
    QByteArray m_stderr;
    bool m_ready = false;
};

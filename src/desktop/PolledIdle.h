#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

// Idle watching over a system that can only be asked how long it has been
// since the last input (the X screensaver extension, Windows): one timer set
// for when the time would run out, and while idle a look every quarter
// second for the first input. No timer runs while nothing is watched.
class PolledIdle final : public QObject {
    Q_OBJECT
public:
    // Milliseconds since the last input; negative when the system does not say.
    using Source = std::function<qint64()>;

    static constexpr int kResumeCheckMs = 250;

    explicit PolledIdle(Source source, QObject* parent = nullptr);

    // 0 stops.
    void Watch(qint64 ms);
    bool Idle() const { return m_idle; }

signals:
    void Changed(bool idle);

private:
    void Check();

    Source m_source;
    QTimer m_timer;
    qint64 m_threshold = 0;
    bool m_idle = false;
};

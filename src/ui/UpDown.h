#pragma once

#include <QWidget>
#include <functional>

class QLineEdit;
class QToolButton;

// An up-down pair tied to an edit: the arrows and the Up/Down keys in the
// edit step the number by one within [min, max], starting from the number the
// edit shows (or the last position when the edit holds no number in range).
// At a bound a step does nothing. The new number is written into the edit as
// plain decimal through `writer`, which runs the edit's change handler.
// Typed text is never clamped.
class UpDown final : public QWidget {
    Q_OBJECT
public:
    using Writer = std::function<void(const QString&)>;

    UpDown(QLineEdit* buddy, int min, int max, int position, QWidget* parent);

    int Min() const { return m_min; }
    int Max() const { return m_max; }
    int Position() const { return m_position; }
    // Sets the position from code. The edit is rewritten only when it does
    // not already show this number.
    void SetPosition(int position);
    // How the edit's text is written (the window sets this so that its
    // change handler runs).
    void SetWriter(Writer writer) { m_writer = std::move(writer); }
    // Runs a user's step (an arrow or arrow key) through `guard`.
    void SetGuard(std::function<void(const std::function<void()>&)> guard) {
        m_guard = std::move(guard);
    }

public slots:
    void StepUp() { Step(+1); }
    void StepDown() { Step(-1); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Step(int delta);
    void Write(int value);

    QLineEdit* m_buddy;
    int m_min;
    int m_max;
    int m_position;
    QToolButton* m_up;
    QToolButton* m_down;
    Writer m_writer;
    std::function<void(const std::function<void()>&)> m_guard;
};

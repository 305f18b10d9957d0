#include "app/ErrorGuard.h"

#include "common/AppError.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <cstdio>
#include <utility>

namespace {

struct ErrorBoxState {
    std::function<void(const QString&)> testSink;
    QPointer<QMessageBox> open;
    bool queued = false;
    QString queuedMessage;
};

ErrorBoxState& state() {
    static ErrorBoxState s;
    return s;
}

// The window the box belongs to: the active one, else the first one shown.
QWidget* BoxOwner() {
    if (QWidget* active = QApplication::activeWindow())
        return active;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows)
        if (w->isVisible() && (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog))
            return w;
    return nullptr;
}

void ShowQueuedBox() {
    ErrorBoxState& s = state();
    s.queued = false;
    const QString message = std::exchange(s.queuedMessage, QString());
    if (s.open) {
        s.open->setText(message);
        return;
    }
    auto* box = new QMessageBox(QMessageBox::Critical, QStringLiteral("Snapvane"), message,
                                QMessageBox::Ok, BoxOwner());
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Modal for the user, but without an event loop of its own: nothing
    // waits for it to close.
    box->setWindowModality(Qt::ApplicationModal);
    s.open = box;
    box->show();
}

} // namespace

void ShowErrorBox(const QString& message) {
    std::fprintf(stderr, "snapvane: %s\n", message.toUtf8().constData());
    ErrorBoxState& s = state();
    if (s.testSink) {
        s.testSink(message);
        return;
    }
    if (s.open) {
        s.open->setText(message);
        return;
    }
    // The box opens once the program is back in its event loop, never inside
    // the handler that failed: Qt does not fire a timer again while its
    // handler runs, so a box waited for there would hold the schedule until
    // it is closed. At start-up this also puts the box over the main window,
    // which is shown by then.
    s.queuedMessage = message;
    if (!s.queued && QCoreApplication::instance()) {
        s.queued = true;
        QMetaObject::invokeMethod(QCoreApplication::instance(), &ShowQueuedBox,
                                  Qt::QueuedConnection);
    }
}

void RunGuarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const AppError& e) {
        ShowErrorBox(e.message());
    } catch (const std::exception& e) {
        ShowErrorBox(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ShowErrorBox(QStringLiteral("Unknown error"));
    }
}

void SetErrorBoxForTests(std::function<void(const QString&)> sink) {
    state().testSink = std::move(sink);
}

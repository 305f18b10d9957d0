#include "app/ErrorGuard.h"

#include "common/AppError.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <cstdio>
#include <utility>

namespace {
std::function<void(const QString&)>& testSink() {
    static std::function<void(const QString&)> sink;
    return sink;
}
QPointer<QMessageBox>& openBox() {
    static QPointer<QMessageBox> box;
    return box;
}
} // namespace

void ShowErrorBox(const QString& message) {
    std::fprintf(stderr, "snapvane: %s\n", message.toUtf8().constData());
    if (testSink()) {
        testSink()(message);
        return;
    }
    if (QMessageBox* box = openBox()) {
        box->setText(message);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Snapvane"), message, QMessageBox::Ok,
                    QApplication::activeWindow());
    openBox() = &box;
    box.exec();
    openBox() = nullptr;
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
    testSink() = std::move(sink);
}

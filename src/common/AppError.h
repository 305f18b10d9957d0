#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// The program's failures: raised inside a handler, shown by the application's
// error box (see app/ErrorGuard.h). Every subclass names itself in
// className(), for diagnostics; the user sees only message().
class AppError : public std::exception {
public:
    explicit AppError(QString message);
    const QString& message() const noexcept { return m_message; }
    virtual QString className() const { return QStringLiteral("Exception"); }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A text that is not a number, truth value, colour or date-time.
class EConvertError final : public AppError {
public:
    using AppError::AppError;
    QString className() const override { return QStringLiteral("EConvertError"); }
};

// A file or folder that could not be created, written or removed.
class EFileError final : public AppError {
public:
    using AppError::AppError;
    QString className() const override { return QStringLiteral("EFileError"); }
};

// A global hotkey that could not be taken.
class EHotKeyError final : public AppError {
public:
    using AppError::AppError;
    QString className() const override { return QStringLiteral("EHotKeyError"); }
};

// The start-up entry could not be written.
class EAutorunError final : public AppError {
public:
    using AppError::AppError;
    QString className() const override { return QStringLiteral("EAutorunError"); }
};

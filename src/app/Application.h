#pragma once

#include <QApplication>

// The application object: the dark look, the font substitutes, Qt's own
// texts in Chinese, and a last net under every event so that no exception
// ever unwinds through Qt.
class Application final : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    // Settings that must be in place before the application object exists.
    static void PrepareEnvironment();
    // Where the settings file lies for this executable; the command-line
    // commands, which make no application object, need it too.
    static void LocateSettings();
    bool notify(QObject* receiver, QEvent* event) override;

private:
    void LoadQtTranslations();
};

#include "app/CommandLine.h"

#include "app/Application.h"
#include "app/ufrmMain.h"
#include "settings/IniHelper.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>

namespace {

const char kUsage[] = "用法: snapvane [--shot | --toggle]\n"
                      "  (无参数)   启动程序；同一设置文件的程序已在运行时，显示它的窗口\n"
                      "  --shot     让正在运行的程序截取屏幕\n"
                      "  --toggle   让正在运行的程序隐藏或显示窗口\n";

// Reports a refused command; 0 when there was none.
int Report(const QString& error) {
    if (error.isEmpty())
        return 0;
    std::fprintf(stderr, "snapvane: %s\n", error.toUtf8().constData());
    return 1;
}

} // namespace

StartMode ParseCommandLine(int argc, char** argv) {
    if (argc <= 1)
        return StartMode::Window;
    if (argc > 2)
        return StartMode::Usage;
    const char* option = argv[1];
    if (std::strcmp(option, "--shot") == 0)
        return StartMode::Shot;
    if (std::strcmp(option, "--toggle") == 0)
        return StartMode::Toggle;
    if (std::strcmp(option, "--help") == 0 || std::strcmp(option, "-h") == 0)
        return StartMode::Help;
    return StartMode::Usage;
}

int RunCommandLine(StartMode mode, int argc, char** argv) {
    if (mode == StartMode::Help || mode == StartMode::Usage) {
        std::fputs(kUsage, mode == StartMode::Help ? stdout : stderr);
        return mode == StartMode::Help ? 0 : 2;
    }
    // No window and no display: the settings file's location is all it needs.
    QCoreApplication app(argc, argv);
    Application::LocateSettings();
    const auto channel = CreateInstanceChannel(ConfigFilePath());
    return Report(channel->Send(mode == StartMode::Shot ? InstanceChannel::Command::Shot
                                                        : InstanceChannel::Command::Toggle));
}

int ActivateRunningInstance(InstanceChannel& channel) {
    return Report(channel.Send(InstanceChannel::Command::Activate));
}

void DeliverCommands(InstanceChannel& channel, TfrmMain& window) {
    QObject::connect(&channel, &InstanceChannel::Received, &window,
                     [&window](InstanceChannel::Command command) {
                         window.Guard([&window, command] {
                             switch (command) {
                             case InstanceChannel::Command::Activate:
                                 window.ActivateCommand();
                                 break;
                             case InstanceChannel::Command::Shot:
                                 window.ShotCommand();
                                 break;
                             case InstanceChannel::Command::Toggle:
                                 window.ToggleCommand();
                                 break;
                             }
                         });
                     });
    channel.Listen();
}

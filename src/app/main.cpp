#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/ufrmMain.h"
#include "settings/IniHelper.h"

int main(int argc, char** argv) {
    const StartMode mode = ParseCommandLine(argc, argv);
    if (mode != StartMode::Window)
        return RunCommandLine(mode, argc, argv);
    Application::PrepareEnvironment();
    Application app(argc, argv);
    // Before the window reads or writes any setting: one instance per file.
    const auto channel = CreateInstanceChannel(ConfigFilePath());
    if (!channel->Claim())
        return ActivateRunningInstance(*channel);
    TfrmMain frmMain(CreatePlatform());
    DeliverCommands(*channel, frmMain);
    frmMain.show();
    return Application::exec();
}

#include "app/Application.h"
#include "app/ufrmMain.h"

int main(int argc, char** argv) {
    Application::PrepareEnvironment();
    Application app(argc, argv);
    TfrmMain frmMain(CreatePlatform());
    frmMain.show();
    return Application::exec();
}

#pragma once
// The program's start-up and exit sequence, shared by the executable and by
// the start-up benchmark.

#include <functional>

class QWidget;

namespace vespera {

class Application;

struct StartupHooks {
    // Called once the application object exists (tests answer its boxes).
    std::function<void(Application &app)> applicationCreated;
    // Called once the main window exists, before the message loop runs.
    std::function<void(QWidget *mainWindow)> mainWindowCreated;
};

// Runs the program; returns its exit code (0 also after an error that ended it).
int runProgram(int &argc, char **argv, const StartupHooks &hooks = {});

} // namespace vespera

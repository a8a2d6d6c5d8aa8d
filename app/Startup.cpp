#include "app/Startup.h"

#include "app/VesperaU.h"
#include "platform/application/Application.h"

#include <QApplication>

namespace vespera {

int runProgram(int &argc, char **argv, const StartupHooks &hooks)
{
    QApplication qapp(argc, argv);
    // 1. The interface language's resource module is chosen here, before any
    //    window exists; the program's own English texts serve otherwise.

    // 2. The application object and its title.
    Application app;
    if (hooks.applicationCreated)
        hooks.applicationCreated(app);
    try {
        app.setTitle(QStringLiteral("Qx Vespera!"));
        // 3. The main window; its creation handler fills the account lists.
        TVespera mainWindow(app);
        if (hooks.mainWindowCreated)
            hooks.mainWindowCreated(&mainWindow);
        // 6. The message loop, until the main window has closed.
        mainWindow.show();
        QApplication::setQuitOnLastWindowClosed(true);
        return QApplication::exec();
    } catch (const std::exception &e) {
        // 7. Whatever escapes start-up ends the program after it is shown.
        app.showException(e);
    } catch (...) {
        app.showException(QStringLiteral("Unknown error"));
    }
    return 0;
}

} // namespace vespera

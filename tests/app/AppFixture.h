#pragma once
// A main window on a throw-away machine, with every message box recorded and
// answered instead of shown.

#include "app/VesperaU.h"
#include "platform/application/Application.h"
#include "tests/support/TestEnv.h"

#include <QList>

#include <memory>

namespace vespera::test {

struct AppFixture {
    explicit AppFixture(const QList<Account> &accounts = TestEnv::defaultAccounts())
        : env(accounts)
    {
        app.setTitle(QStringLiteral("Qx Vespera!"));
        app.setBoxHandler([this](const BoxRecord &box) {
            boxes.append(box);
            return answer;
        });
    }

    // Builds the main window (its creation handler runs) and optionally shows it.
    TVespera &createWindow(bool show = true)
    {
        window = std::make_unique<TVespera>(app);
        if (show)
            window->show();
        return *window;
    }

    TestEnv env;
    Application app;
    QList<BoxRecord> boxes;
    int answer = BoxOk;
    std::unique_ptr<TVespera> window;
};

} // namespace vespera::test

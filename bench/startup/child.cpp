// One measured start: "empty" shows a bare fixed-size window, "label" the
// same with one line of text, "vespera" runs
// the program's real start-up. At the first paint of the window it prints
// "painted <peak resident KiB>" and quits.

#include "app/Startup.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <sys/resource.h>

namespace {

class FirstPaint : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_done) {
            m_done = true;
            rusage ru{};
            getrusage(RUSAGE_SELF, &ru);
            std::printf("painted %ld\n", ru.ru_maxrss);
            std::fflush(stdout);
            QMetaObject::invokeMethod(qApp, [] { QApplication::exit(0); }, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_done = false;
};

} // namespace

int main(int argc, char *argv[])
{
    FirstPaint watcher;
    const bool empty = argc > 1 && std::strcmp(argv[1], "empty") == 0;
    const bool label = argc > 1 && std::strcmp(argv[1], "label") == 0;
    if (empty || label) {
        QApplication app(argc, argv);
        QWidget w;
        w.setFixedSize(794, 460);
        // "label": the same window with one line of text, which is what
        // loads the font database.
        if (label)
            (new QLabel(QStringLiteral("Vespera!"), &w))->move(10, 10);
        w.installEventFilter(&watcher);
        w.show();
        return QApplication::exec();
    }
    vespera::StartupHooks hooks;
    hooks.mainWindowCreated = [&](QWidget *mainWindow) { mainWindow->installEventFilter(&watcher); };
    return vespera::runProgram(argc, argv, hooks);
}

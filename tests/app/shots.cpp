// vespera_shots DIR: renders every window of the program to PNG files in DIR,
// on a throw-away machine, so a reviewer can look at them without a display.

#include "app/AboutBoxU.h"
#include "controls/QxXPButton.h"
#include "tests/app/AppFixture.h"

#include <QApplication>
#include <QDir>
#include <QStackedWidget>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication qapp(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: vespera_shots DIR\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(dir);

    vespera::test::AppFixture f;
    TVespera &w = f.createWindow();
    QApplication::processEvents();
    const QStringList pages{QStringLiteral("welcome"), QStringLiteral("logon"), QStringLiteral("shutdown")};
    for (int i = 0; i < pages.size(); ++i) {
        w.Notebook->setCurrentIndex(i);
        QApplication::processEvents();
        w.grab().save(dir + QStringLiteral("/main-%1.png").arg(pages[i]));
    }

    // A hover button in its normal and hover looks.
    w.Notebook->setCurrentIndex(1);
    w.BtnLGraphMouseEnter(w.BtnSetAll);
    QApplication::processEvents();
    w.grab().save(dir + QStringLiteral("/main-logon-hover.png"));
    w.BtnLGraphMouseLeave(w.BtnSetAll);

    TAboutBox about(f.app, &w);
    about.show();
    QApplication::processEvents();
    about.grab().save(dir + QStringLiteral("/about.png"));
    std::printf("screenshots written to %s\n", qPrintable(dir));
    return 0;
}

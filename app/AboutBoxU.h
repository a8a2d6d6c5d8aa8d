#pragma once
// The about box: the product's pictures and its version.

#include <QDialog>

namespace vespera {
class Application;
}
namespace vespera::controls {
class TQxXPButton;
}
using vespera::controls::TQxXPButton;

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    TAboutBox(vespera::Application &app, QWidget *owner);

    TQxXPButton *BtnOk1 = nullptr;

    void BtnOk1Click();
    void BtnOk1MouseEnter(QObject *sender);
    void BtnOk1MouseLeave(QObject *sender);

    // How many about boxes exist right now (each opening makes a new one).
    static int liveCount();

protected:
    void showEvent(QShowEvent *event) override;

public:
    ~TAboutBox() override;
};

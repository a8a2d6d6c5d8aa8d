/*
 * Builds a fixed 421×422 dialog with drawn pictures, a version line and one OK button on a
 * gradient panel, and counts how many such dialogs are alive. The constructor places every child
 * at fixed coordinates. showEvent centres the dialog over its owner and gives OK the focus. A
 * click on OK runs through the application's guard to BtnOk1Click, which accepts the dialog.
 */
#include "app/AboutBoxU.h"

#include "app/Artwork.h"
#include "controls/QxXPButton.h"
#include "platform/application/Application.h"
#include "platform/ui/pack/GradientPanel.h"

#include <QLabel>

namespace {
// Each constructor raises this and each destructor lowers it, so liveCount reports how many
// dialogs exist at the moment.
int g_liveCount = 0;
}

TAboutBox::TAboutBox(vespera::Application &app, QWidget *owner) : QDialog(owner)
{
    ++g_liveCount;
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(tr("About..."));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::WindowSystemMenuHint);
    setFixedSize(421, 422);
    // Closing only hides the dialog, so whoever created it decides when it is destroyed and when
    // the count drops.
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto *panel = new vespera::ui::GradientPanel(this);
    panel->setGeometry(0, 0, 421, 422);

    auto *frame = new QLabel(panel);
    frame->setGeometry(6, 9, 410, 356);
    frame->setScaledContents(true);
    frame->setPixmap(vespera::art::aboutFrame(QSize(410, 356)));

    auto *logo = new QLabel(panel);
    logo->setGeometry(178, 30, 64, 64);
    logo->setPixmap(vespera::art::aboutLogo(QSize(64, 64)));

    auto *wordMark = new QLabel(panel);
    wordMark->setGeometry(60, 96, 300, 28);
    wordMark->setPixmap(vespera::art::aboutWordMark(QSize(300, 28)));
    wordMark->setAccessibleName(QStringLiteral("Vespera!"));

    auto *clock = new QLabel(panel);
    clock->setGeometry(178, 200, 64, 64);
    clock->setPixmap(vespera::art::picture(vespera::art::Picture::LogOff, 64));

    auto *versionCaption = new QLabel(tr("Version:"), panel);
    versionCaption->setGeometry(50, 129, 100, 16);
    auto *version = new QLabel(QStringLiteral("1.0"), panel);
    version->setObjectName(QStringLiteral("Version"));
    version->setGeometry(165, 129, 100, 16);
    version->setAccessibleName(tr("Version:"));

    BtnOk1 = new TQxXPButton(panel);
    BtnOk1->setObjectName(QStringLiteral("BtnOk1"));
    BtnOk1->setText(tr("&OK"));
    vespera::controls::applySharedLook(*BtnOk1);
    BtnOk1->setTextStyle(vespera::ui::TTextStyle::Lowered);
    BtnOk1->setGlyph(vespera::art::picture(vespera::art::Picture::Ok, 16));
    BtnOk1->move(149, 379);
    BtnOk1->OnMouseEnter = [this](QObject *sender) { BtnOk1MouseEnter(sender); };
    BtnOk1->OnMouseLeave = [this](QObject *sender) { BtnOk1MouseLeave(sender); };
    // app is captured by reference, so the Application passed in must outlive this dialog; the
    // handler runs inside app.guard rather than being called directly.
    connect(BtnOk1, &QAbstractButton::clicked, this, [this, &app] { app.guard([this] { BtnOk1Click(); }); });
}

TAboutBox::~TAboutBox()
{
    --g_liveCount;
}

int TAboutBox::liveCount() { return g_liveCount; }

void TAboutBox::showEvent(QShowEvent *event)
{
    // Centred over the main window.
    if (QWidget *owner = parentWidget()) {
        const QRect o = owner->frameGeometry();
        // Subtracts half the dialog's size from the owner's centre in integer pixels: 421/2 and
        // 422/2 give 210 and 211, so an owner frame centred at (600, 350) puts the dialog at (390,
        // 139).
        move(o.center() - QPoint(width() / 2, height() / 2));
    }
    QDialog::showEvent(event);
    // Focus is set after the base show handling, so the OK button holds it when the dialog
    // appears.
    BtnOk1->setFocus();
}

void TAboutBox::BtnOk1Click() { accept(); }

void TAboutBox::BtnOk1MouseEnter(QObject *sender) { vespera::controls::hoverEnter(sender); }

void TAboutBox::BtnOk1MouseLeave(QObject *sender) { vespera::controls::hoverLeave(sender); }

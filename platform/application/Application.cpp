/*
 * Registers the constructed Application as the process-wide instance and unregisters it only while
 * it is still the registered one. messageBox either passes the request to an installed box handler
 * or shows a modal QMessageBox, mapping the icon and button flags to Qt's and the pressed button
 * back. showException sends every error through messageBox with the title as caption.
 */
#include "platform/application/Application.h"

#include <QApplication>
#include <QPushButton>

namespace vespera {

namespace {
Application *g_instance = nullptr;
}

Application::Application()
{
    g_instance = this;
}

Application::~Application()
{
    if (g_instance == this)
        g_instance = nullptr;
}

Application *Application::instance() { return g_instance; }

void Application::setTitle(const QString &title)
{
    m_title = title;
    // Only the name: a display name would be appended by the desktop's
    // window system to every window and box caption ("Vespera! — ...").
    QApplication::setApplicationName(title);
}

int Application::messageBox(const QString &caption, const QString &text, BoxIcon icon, int buttons)
{
    const BoxRecord record{caption, text, icon, buttons};
    if (m_boxHandler)
        return m_boxHandler(record);

    QMessageBox box(QApplication::activeWindow());
    // The caption stands alone.
    box.setWindowTitle(caption.isEmpty() ? QStringLiteral(" ") : caption);
    box.setText(text);
    switch (icon) {
    case BoxIcon::Information: box.setIcon(QMessageBox::Information); break;
    case BoxIcon::Question: box.setIcon(QMessageBox::Question); break;
    case BoxIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case BoxIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case BoxIcon::None: break;
    }
    QMessageBox::StandardButtons std;
    if (buttons & BoxOk) std |= QMessageBox::Ok;
    if (buttons & BoxCancel) std |= QMessageBox::Cancel;
    if (buttons & BoxYes) std |= QMessageBox::Yes;
    if (buttons & BoxNo) std |= QMessageBox::No;
    box.setStandardButtons(std);
    // Every other result, Ok included, is reported as BoxOk.
    switch (box.exec()) {
    case QMessageBox::Yes: return BoxYes;
    case QMessageBox::No: return BoxNo;
    case QMessageBox::Cancel: return BoxCancel;
    default: return BoxOk;
    }
}

QString Application::errorBoxText(const QString &message)
{
    // "Disk full" becomes "Disk full."; "Done." stays; '?' (0x3F) sorts after '.' (0x2E), so
    // "Why?" becomes "Why?."; ")" (0x29) stays as it is.
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void Application::showException(const std::exception &error)
{
    showException(QString::fromUtf8(error.what()));
}

void Application::showException(const QString &message)
{
    messageBox(m_title, errorBoxText(message), BoxIcon::Error, BoxOk);
}

} // namespace vespera

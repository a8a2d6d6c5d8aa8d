#pragma once
// The application object: the program's title, its modal message box and its
// default error box. Tests install a box handler that records every box and
// answers it instead of showing it.

#include <QMessageBox>
#include <QString>

#include <exception>
#include <functional>

namespace vespera {

enum class BoxIcon { None, Information, Question, Warning, Error };
enum BoxButton { BoxOk = 0x1, BoxCancel = 0x2, BoxYes = 0x4, BoxNo = 0x8 };

struct BoxRecord {
    QString caption;
    QString text;
    BoxIcon icon = BoxIcon::None;
    int buttons = BoxOk;
};

class Application {
public:
    using BoxHandler = std::function<int(const BoxRecord &)>;

    Application();
    ~Application();
    Application(const Application &) = delete;
    Application &operator=(const Application &) = delete;

    // The application object of this process (set while one exists).
    static Application *instance();

    void setTitle(const QString &title);
    [[nodiscard]] QString title() const { return m_title; }

    // A modal box; returns the button pressed (BoxOk, BoxYes, ...).
    int messageBox(const QString &caption, const QString &text, BoxIcon icon, int buttons = BoxOk);
    // The default error box: caption = title, error icon, OK, the message
    // with a full stop added when its last character sorts after ".".
    void showException(const std::exception &error);
    void showException(const QString &message);
    [[nodiscard]] static QString errorBoxText(const QString &message);

    // Runs a handler and shows whatever escapes it in the default error box.
    template <typename F>
    void guard(F &&handler) noexcept
    {
        try {
            handler();
        } catch (const std::exception &e) {
            showException(e);
        } catch (...) {
            showException(QStringLiteral("Unknown error"));
        }
    }

    // Tests: answer boxes without showing them.
    void setBoxHandler(BoxHandler handler) { m_boxHandler = std::move(handler); }

private:
    QString m_title;
    BoxHandler m_boxHandler;
};

} // namespace vespera

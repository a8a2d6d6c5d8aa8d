// The hover button: message routing, enter/leave events from the real
// pointer (disabled buttons included) and the shared look and hover rule.

#include "controls/QxXPButton.h"

#include <QDir>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

using vespera::controls::TQxXPButton;
using vespera::ui::TMessage;

namespace {

// Frame color set by applySharedLook, as sharedLook checks; hoverEnter swaps it for the orange rim
// and hoverLeave restores this one.
const QColor kNormalRim(1, 72, 172);
const QColor kOrangeRim(255, 128, 0);

// Records the order in which the message handlers run.
class RecordingButton : public TQxXPButton {
public:
    using TQxXPButton::TQxXPButton;
    // One entry per handler run, in call order; tests clear it so they compare only what a single
    // message caused.
    QStringList calls;

protected:
    // Each override logs first and then calls the base, so the log order matches the order in
    // which the base's dispatch reached each handler.
    void CMMouseEnter(TMessage &m) override
    {
        calls << QStringLiteral("CMMouseEnter");
        TQxXPButton::CMMouseEnter(m);
    }
    void CMMouseLeave(TMessage &m) override
    {
        calls << QStringLiteral("CMMouseLeave");
        TQxXPButton::CMMouseLeave(m);
    }
    // Whether the base had already reacted shows in isMouseInside().
    void MouseEnter() override
    {
        // dispatchRouting expects inside=1 here, so the base's CMMouseEnter has already marked the
        // pointer inside before it calls MouseEnter; the leave side likewise reports inside=0.
        calls << QStringLiteral("MouseEnter inside=%1").arg(isMouseInside());
        TQxXPButton::MouseEnter();
    }
    void MouseLeave() override
    {
        calls << QStringLiteral("MouseLeave inside=%1").arg(isMouseInside());
        TQxXPButton::MouseLeave();
    }
    void DefaultHandler(TMessage &m) override
    {
        // The id is printed in hex with no prefix or padding, so 0x0200 logs as "DefaultHandler
        // 200" and 0xB012 as "DefaultHandler b012".
        calls << QStringLiteral("DefaultHandler %1").arg(m.Msg, 0, 16);
        TQxXPButton::DefaultHandler(m);
    }
};

// A page with two hover buttons that share one handler pair, like the
// program's windows, plus a log of what the handlers saw.
struct Page {
    // Both buttons are children of this widget and are deleted with it, so the raw pointers need
    // no cleanup of their own.
    QWidget widget;
    TQxXPButton *first = new TQxXPButton(&widget);
    TQxXPButton *second = new TQxXPButton(&widget);
    // Written by the lambdas below, which capture this, so a Page stays where it was built and is
    // never copied.
    QStringList log;

    explicit Page(bool withHandlers = true)
    {
        widget.resize(320, 80);
        first->setText(QStringLiteral("&Show Logon Graph"));
        second->setText(QStringLiteral("Set &All"));
        for (TQxXPButton *b : {first, second})
            vespera::controls::applySharedLook(*b);
        // Only the first button gets a fixed size; the second keeps the 121x25 that
        // applySharedLook gives it, so it covers window x 185 to 305 and y 10 to 34.
        first->setFixedSize(175, 25);
        first->move(10, 10);
        // The first button spans x 10 to 184, so one pointer move can go from it to the second
        // without ever passing a point outside both.
        second->move(185, 10); // touching the first: no gap to cross
        first->setObjectName(QStringLiteral("first"));
        second->setObjectName(QStringLiteral("second"));
        // Page(false) leaves OnMouseEnter and OnMouseLeave unset, so the plain base behaviour can
        // be checked.
        if (!withHandlers)
            return;
        for (TQxXPButton *b : {first, second}) {
            b->OnMouseEnter = [this](QObject *sender) {
                log << QStringLiteral("enter ") + sender->objectName();
                // The shared hover rule acts on the sender rather than on a captured button, so
                // one pair of lambdas serves both buttons.
                vespera::controls::hoverEnter(sender);
            };
            b->OnMouseLeave = [this](QObject *sender) {
                log << QStringLiteral("leave ") + sender->objectName();
                vespera::controls::hoverLeave(sender);
            };
        }
    }
    [[nodiscard]] bool show()
    {
        widget.show();
        // Pointer moves sent before the window is exposed may not arrive, which is why callers
        // QVERIFY this result.
        return QTest::qWaitForWindowExposed(&widget);
    }
    // Through the window, as the platform delivers pointer moves.
    void pointerTo(QPoint windowPos) { QTest::mouseMove(widget.windowHandle(), windowPos); }
    // Maps a point in button b to window coordinates; for example (2, 12) in the second button
    // becomes (187, 22).
    void pointerTo(const QWidget *b, QPoint p) { pointerTo(b->mapTo(&widget, p)); }
};

} // namespace

class TstQxXPButton : public QObject {
    Q_OBJECT

private slots:
    void dispatchRouting_data();
    void dispatchRouting();
    void handlersGetTheButtonAsSender();
    void pointerEnterAndLeave_data();
    void pointerEnterAndLeave();
    void rimTurnsOrangeBeforeCaptionHovers();
    void withoutHandlersBehavesAsBase();
    void sharedLook();
    void hoverRuleActsOnSenderOnly();
    void renderShots();
};

void TstQxXPButton::dispatchRouting_data()
{
    QTest::addColumn<quint32>("msg");
    QTest::addColumn<bool>("enterFirst");
    QTest::addColumn<QStringList>("expected");
    // 0xB013 and 0xB014 must reach CMMouseEnter and CMMouseLeave, each followed by its plain
    // handler. Every other id, including the neighbouring 0xB012 and 0xB015, must go to
    // DefaultHandler alone.
    QTest::newRow("enter") << quint32(0xB013) << false
                           << QStringList{"CMMouseEnter", "MouseEnter inside=1"};
    QTest::newRow("leave") << quint32(0xB014) << true
                           << QStringList{"CMMouseLeave", "MouseLeave inside=0"};
    QTest::newRow("mouse move") << quint32(0x0200) << false
                                << QStringList{"DefaultHandler 200"};
    QTest::newRow("neighbour id") << quint32(0xB012) << false
                                  << QStringList{"DefaultHandler b012"};
    // enterFirst dispatches an enter beforehand, so a leave has a pointer to release and an
    // unrelated id is shown not to be taken as a leave while the pointer is inside.
    QTest::newRow("other after enter") << quint32(0xB015) << true
                                       << QStringList{"DefaultHandler b015"};
}

void TstQxXPButton::dispatchRouting()
{
    QFETCH(quint32, msg);
    QFETCH(bool, enterFirst);
    QFETCH(QStringList, expected);
    RecordingButton b;
    if (enterFirst) {
        TMessage enter{0xB013};
        b.Dispatch(enter);
        QVERIFY(b.isMouseInside());
        // Drops the enter's own entries, so only the message under test is compared.
        b.calls.clear();
    }
    TMessage m{msg};
    b.Dispatch(m);
    QCOMPARE(b.calls, expected);
}

void TstQxXPButton::handlersGetTheButtonAsSender()
{
    TQxXPButton b;
    QList<QObject *> entered, left;
    b.OnMouseEnter = [&](QObject *s) { entered << s; };
    b.OnMouseLeave = [&](QObject *s) { left << s; };
    TMessage enter{0xB013};
    TMessage leave{0xB014};
    // An unrelated id must reach neither handler, and entered still holds one entry after the
    // leave.
    TMessage other{0x0100};
    b.Dispatch(enter);
    b.Dispatch(other);
    QCOMPARE(entered, QList<QObject *>{&b});
    QVERIFY(left.isEmpty());
    b.Dispatch(leave);
    QCOMPARE(left, QList<QObject *>{&b});
    QCOMPARE(entered.size(), 1);
}

void TstQxXPButton::pointerEnterAndLeave_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::newRow("enabled") << true;
    QTest::newRow("disabled") << false; // e.g. no accounts: graph button greyed
}

void TstQxXPButton::pointerEnterAndLeave()
{
    QFETCH(bool, enabled);
    Page page;
    // Disabled buttons must still get enter and leave from the real pointer, and the hover rule
    // still paints their rim.
    page.first->setEnabled(enabled);
    page.second->setEnabled(enabled);
    QVERIFY(page.show());

    // y 60 is below both buttons, which end at y 34, so nothing may be logged.
    page.pointerTo(QPoint(5, 60)); // on the window, off the buttons
    QVERIFY(page.log.isEmpty());

    page.pointerTo(page.first, QPoint(80, 12));
    QCOMPARE(page.log, QStringList{"enter first"});
    QCOMPARE(page.first->frameColor(), kOrangeRim);

    // Straight onto the neighbour: the first lets go before the second lights up.
    page.log.clear();
    // A single move from the first button into the second; the first button's leave must be logged
    // before the second's enter.
    page.pointerTo(page.second, QPoint(2, 12));
    QCOMPARE(page.log, (QStringList{"leave first", "enter second"}));
    QCOMPARE(page.first->frameColor(), kNormalRim);
    QCOMPARE(page.second->frameColor(), kOrangeRim);

    // Moving within the button raises nothing more.
    page.pointerTo(page.second, QPoint(60, 12));
    // Still only the two entries from the move onto the second button.
    QCOMPARE(page.log.size(), 2);

    page.log.clear();
    // (300, 70) lies inside the window but below the second button.
    page.pointerTo(QPoint(300, 70));
    QCOMPARE(page.log, QStringList{"leave second"});
    QCOMPARE(page.second->frameColor(), kNormalRim);
}

void TstQxXPButton::rimTurnsOrangeBeforeCaptionHovers()
{
    Page page;
    QVERIFY(page.show());
    // The top-left corner pixel already counts as entered, so the rim turns orange. isHot stays
    // false there and the caption keeps its normal color; only a point further in, such as (60,
    // 12), turns the caption to the shared look's hover color (0, 0, 128).
    page.pointerTo(page.second, QPoint(0, 0));
    QCOMPARE(page.second->frameColor(), kOrangeRim);
    QVERIFY(!page.second->isHot());
    QVERIFY(page.second->captionColor() != QColor(0, 0, 128));
    page.pointerTo(page.second, QPoint(60, 12));
    QCOMPARE(page.second->captionColor(), QColor(0, 0, 128));
}

void TstQxXPButton::withoutHandlersBehavesAsBase()
{
    Page page(false);
    QVERIFY(page.show());
    QSignalSpy clicks(page.first, &QAbstractButton::clicked);

    page.pointerTo(page.first, QPoint(80, 12));
    // Without handlers the base still tracks its hot state, but nothing changes the rim.
    QVERIFY(page.first->isHot());
    QCOMPARE(page.first->frameColor(), kNormalRim);
    // The click goes through the window like the moves, showing that hover tracking does not
    // swallow the press.
    QTest::mouseClick(page.widget.windowHandle(), Qt::LeftButton, {},
                      page.first->mapTo(&page.widget, QPoint(80, 12)));
    QCOMPARE(clicks.count(), 1);
    page.pointerTo(QPoint(300, 70));
    // Leaving clears both the inside flag and the hot state.
    QVERIFY(!page.first->isMouseInside());
    QVERIFY(!page.first->isHot());
    QCOMPARE(page.first->frameColor(), kNormalRim);
}

void TstQxXPButton::sharedLook()
{
    TQxXPButton b;
    vespera::controls::applySharedLook(b);
    const auto &fx = b.FancyEffects();
    QCOMPARE(fx.FaceColor, QColor(Qt::white));
    QCOMPARE(fx.FrameColor, kNormalRim);
    QCOMPARE(fx.FrameStyle, vespera::ui::TFrameStyle::Gradient);
    QCOMPARE(fx.FrameWidth, 4);
    QCOMPARE(fx.HoverColor, QColor(0, 0, 128));
    QCOMPARE(fx.Shape, vespera::ui::TButtonShape::RoundRect);
    QCOMPARE(fx.CornerRadius, 6);
    QCOMPARE(b.Glyphs().Layout, vespera::ui::TGlyphLayout::Left);
    QCOMPARE(b.Glyphs().NumImages, 1);
    QCOMPARE(b.Glyphs().Distance, 4);
    QCOMPARE(b.size(), QSize(121, 25));
}

void TstQxXPButton::hoverRuleActsOnSenderOnly()
{
    // Both buttons get the same look, so any change reaching b would show up as an orange rim.
    QWidget parent;
    TQxXPButton a(&parent), b(&parent);
    vespera::controls::applySharedLook(a);
    vespera::controls::applySharedLook(b);
    vespera::controls::hoverEnter(&a);
    QCOMPARE(a.frameColor(), kOrangeRim);
    QCOMPARE(b.frameColor(), kNormalRim);
    vespera::controls::hoverLeave(&a);
    QCOMPARE(a.frameColor(), kNormalRim);

    // A sender that is no button is ignored.
    vespera::controls::hoverEnter(&parent);
    // Neither call may fail: the parent widget is no button and nullptr is no object, so passing
    // means both returned without effect.
    vespera::controls::hoverLeave(nullptr);
}

// Pictures of the button for the window screenshots; only when asked for.
void TstQxXPButton::renderShots()
{
    const QString dir = qEnvironmentVariable("VESPERA_SHOTS_DIR");
    // Without the directory variable the test is skipped, so normal runs write no files.
    if (dir.isEmpty())
        QSKIP("VESPERA_SHOTS_DIR not set");
    QVERIFY(QDir().mkpath(dir));

    Page page;
    // Opposite text styles on the two buttons put both styles into one picture.
    page.second->setTextStyle(vespera::ui::TTextStyle::Lowered);
    page.first->setTextStyle(vespera::ui::TTextStyle::Raised);
    // A 16x16 transparent pixmap with a filled circle in the rim color serves as the glyph drawn
    // left of the caption.
    QPixmap glyph(16, 16);
    glyph.fill(Qt::transparent);
    {
        QPainter p(&glyph);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(1, 72, 172));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(2, 2, 12, 12));
    }
    page.first->setGlyph(glyph);
    QVERIFY(page.show());

    // grab renders the whole page widget; QVERIFY2 reports the path if saving fails.
    const auto save = [&](const QString &name) {
        const QString path = QDir(dir).filePath(name);
        QVERIFY2(page.widget.grab().save(path), qPrintable(path));
    };
    page.pointerTo(QPoint(300, 70));
    save(QStringLiteral("hover-button-normal.png"));
    page.pointerTo(page.first, QPoint(80, 12));
    save(QStringLiteral("hover-button-hover.png"));
    page.pointerTo(QPoint(300, 70));
    // The last picture shows a disabled first button next to a focused second one, with the
    // pointer away from both.
    page.first->setEnabled(false);
    page.second->setFocus();
    save(QStringLiteral("hover-button-disabled-focus.png"));
}

// QTEST_MAIN builds a full application object, which the widgets need.
QTEST_MAIN(TstQxXPButton)
#include "tst_qxxpbutton.moc"

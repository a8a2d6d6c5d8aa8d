// The fancy button on its own: colours, painting, hover caption, keyboard.

#include "platform/ui/DsFancyButton.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

using vespera::ui::TDsFancyButton;
using vespera::ui::TFrameStyle;
using vespera::ui::TTextStyle;

namespace {

// A window with two buttons side by side, as on the program's pages.
struct Window {
    // widget is declared first, so it exists before the two buttons are created with it as their
    // parent. It owns both buttons and deletes them with itself.
    QWidget widget;
    TDsFancyButton *first = new TDsFancyButton(&widget);
    TDsFancyButton *second = new TDsFancyButton(&widget);

    Window()
    {
        widget.resize(300, 80);
        // Both buttons are 121 pixels wide. The second starts at x 131, right at the first
        // button's right edge.
        first->setGeometry(10, 10, 121, 25);
        second->setGeometry(131, 10, 121, 25);
        // The & marks the accelerator letter, so Alt+A clicks the first button and Alt+C the
        // second.
        first->setText(QStringLiteral("Set &All"));
        second->setText(QStringLiteral("&Clear All"));
        for (TDsFancyButton *b : {first, second}) {
            b->setFaceColor(Qt::white);
            b->setFrameColor(11290625);
            b->setFrameWidth(4);
            b->setHoverColor(QColor(0, 0, 128));
        }
    }
    // The result tells whether the window became exposed. Callers must check it before they rely
    // on painting or input.
    [[nodiscard]] bool show()
    {
        widget.show();
        return QTest::qWaitForWindowExposed(&widget);
    }
    // Maps a point in button coordinates into the window and moves the mouse over the window
    // itself. The buttons then get enter and leave events as they would from real movement.
    void pointerTo(const TDsFancyButton *b, QPoint p)
    {
        QTest::mouseMove(widget.windowHandle(), b->mapTo(&widget, p));
    }
};

} // namespace

class TstDsFancyButton : public QObject {
    Q_OBJECT

private slots:
    void tcolorConversion_data();
    void tcolorConversion();
    void colourArgumentsAcceptBothForms();
    void unchangedFrameColourDoesNotRepaint();
    void everyLookChangeRepaints();
    void paintsGradientRimAndRoundedCorners();
    void captionHoverOnlyInsideRoundedOutline();
    void leaveRestoresNormalLook();
    void clickAndKeyboard();
    void acceleratorClicksInWindow();
    void disabledButtonIgnoresClicksAndAccelerator();
    void accessibleNameIsCaption();
};

void TstDsFancyButton::tcolorConversion_data()
{
    // The integer form holds red in its low byte and blue in its high byte. For example, 33023 is
    // 0x0080FF, giving red 255, green 128 and blue 0. Every row converts in both directions.
    QTest::addColumn<int>("tcolor");
    QTest::addColumn<QColor>("color");
    QTest::newRow("frame blue") << 11290625 << QColor(1, 72, 172);
    QTest::newRow("orange") << 33023 << QColor(255, 128, 0);
    QTest::newRow("navy") << 0x800000 << QColor(0, 0, 128);
    QTest::newRow("black") << 0 << QColor(0, 0, 0);
    QTest::newRow("white") << 0xFFFFFF << QColor(255, 255, 255);
}

void TstDsFancyButton::tcolorConversion()
{
    QFETCH(int, tcolor);
    QFETCH(QColor, color);
    QCOMPARE(vespera::ui::fromTColor(tcolor), color);
    QCOMPARE(vespera::ui::toTColor(color), tcolor);
}

void TstDsFancyButton::colourArgumentsAcceptBothForms()
{
    TDsFancyButton b;
    // setFrameColor accepts both the integer form and a QColor. The hover colour is read back
    // through FancyEffects().
    b.setFrameColor(33023);
    QCOMPARE(b.frameColor(), QColor(255, 128, 0));
    b.setFrameColor(Qt::darkBlue);
    QCOMPARE(b.frameColor(), QColor(Qt::darkBlue));
    b.setHoverColor(QColor(1, 2, 3));
    QCOMPARE(b.FancyEffects().HoverColor, QColor(1, 2, 3));
}

void TstDsFancyButton::unchangedFrameColourDoesNotRepaint()
{
    Window w;
    QVERIFY(w.show());
    // Waiting for the first paints lets later counts start from a settled state.
    QTRY_VERIFY(w.first->paintCount() > 0);
    QTRY_VERIFY(w.second->paintCount() > 0);
    QSignalSpy looks(w.first, &TDsFancyButton::lookChanged);
    const int painted = w.first->paintCount();

    // Setting the same colour again, in either form, emits no lookChanged.
    w.first->setFrameColor(11290625);
    w.first->setFrameColor(QColor(1, 72, 172));
    QCOMPARE(looks.count(), 0);

    // Repaints of one window are flushed together: once the neighbour has
    // repainted, a pending repaint of the first would have happened too.
    const int neighbourPainted = w.second->paintCount();
    w.second->setFrameColor(33023);
    QTRY_VERIFY(w.second->paintCount() > neighbourPainted);
    QCOMPARE(w.first->paintCount(), painted);

    // A real change emits lookChanged once and is followed by a repaint.
    w.first->setFrameColor(33023);
    QCOMPARE(looks.count(), 1);
    QTRY_VERIFY(w.first->paintCount() > painted);
}

void TstDsFancyButton::everyLookChangeRepaints()
{
    TDsFancyButton b;
    // Each of these eleven setters gets a new value and emits lookChanged once, giving 11.
    QSignalSpy looks(&b, &TDsFancyButton::lookChanged);
    b.setFaceColor(QColor(10, 20, 30));
    b.setFrameStyle(TFrameStyle::Solid);
    b.setFrameWidth(7);
    b.setHoverColor(QColor(1, 1, 1));
    b.setShape(vespera::ui::TButtonShape::Rectangle);
    b.setCornerRadius(9);
    b.setTextStyle(TTextStyle::Raised);
    QPixmap glyph(16, 16);
    glyph.fill(Qt::red);
    b.setGlyph(glyph);
    b.setGlyphLayout(vespera::ui::TGlyphLayout::Right);
    b.setNumGlyphs(2);
    b.setGlyphDistance(8);
    QCOMPARE(looks.count(), 11);

    // The same values again change nothing.
    b.setFaceColor(QColor(10, 20, 30));
    b.setFrameWidth(7);
    b.setTextStyle(TTextStyle::Raised);
    b.setGlyph(glyph);
    b.setGlyphDistance(8);
    QCOMPARE(looks.count(), 11);
}

void TstDsFancyButton::paintsGradientRimAndRoundedCorners()
{
    // The green parent shows through wherever the button leaves pixels unpainted.
    QWidget parent;
    parent.setAutoFillBackground(true);
    QPalette pal = parent.palette();
    pal.setColor(QPalette::Window, Qt::green);
    parent.setPalette(pal);
    parent.resize(121, 25);
    auto *b = new TDsFancyButton(&parent);
    b->setGeometry(0, 0, 121, 25);
    b->setFaceColor(Qt::white);
    b->setFrameColor(QColor(0, 0, 200));
    b->setFrameWidth(4);
    b->setFrameStyle(TFrameStyle::Gradient);
    b->setCornerRadius(6);
    const QImage img = parent.grab().toImage();

    const int x = 3; // left of the centred caption
    // With a frame width of 4, rows 0 to 3 form the rim. Row 0 has the pure frame colour. Row 3,
    // the innermost, is blended towards the white face, so blue stays high while red lies between
    // 150 and 255.
    QCOMPARE(img.pixelColor(60, 0), QColor(0, 0, 200));                 // outer edge: frame colour
    const QColor inner = img.pixelColor(60, 3);                         // innermost rim line
    QVERIFY2(inner.blue() > 200 && inner.red() > 150 && inner.red() < 255,
             qPrintable(inner.name()));                                 // blended towards the face
    QCOMPARE(img.pixelColor(x + 8, 12), QColor(Qt::white));              // face
    // A corner radius of 6 leaves pixel 0,0 outside the outline, so the parent's green shows
    // there.
    QCOMPARE(img.pixelColor(0, 0), QColor(Qt::green));                   // outside the rounding

    // A solid rim does not blend.
    b->setFrameStyle(TFrameStyle::Solid);
    const QImage solid = parent.grab().toImage();
    QCOMPARE(solid.pixelColor(60, 3), QColor(0, 0, 200));
}

void TstDsFancyButton::captionHoverOnlyInsideRoundedOutline()
{
    Window w;
    QVERIFY(w.show());
    TDsFancyButton *b = w.first;
    // The normal caption colour must differ from the navy hover colour, or the hover checks below
    // would prove nothing.
    const QColor normal = b->captionColor();
    QVERIFY(normal != QColor(0, 0, 128));

    // The corner pixel is in the rectangle but outside the rounding.
    const QPoint corner(1, 1);
    QVERIFY(b->rect().contains(corner));
    QVERIFY(!b->outlineContains(corner));
    w.pointerTo(b, corner);
    // The pointer is over the widget but outside the rounded outline, so the caption does not take
    // the hover look.
    QVERIFY(b->isMouseInside());
    QVERIFY(!b->isHot());
    QCOMPARE(b->captionColor(), normal);

    w.pointerTo(b, QPoint(60, 12));
    QVERIFY(b->isHot());
    QCOMPARE(b->captionColor(), QColor(0, 0, 128));

    // Held down: the normal caption again.
    QTest::mousePress(w.widget.windowHandle(), Qt::LeftButton, {}, b->mapTo(&w.widget, QPoint(60, 12)));
    QVERIFY(b->isDown());
    QVERIFY(!b->isHot());
    QTest::mouseRelease(w.widget.windowHandle(), Qt::LeftButton, {}, b->mapTo(&w.widget, QPoint(60, 12)));
    QVERIFY(b->isHot());

    // Back into the corner without leaving the widget.
    w.pointerTo(b, QPoint(120, 24));
    QVERIFY(b->isMouseInside());
    QVERIFY(!b->isHot());
}

void TstDsFancyButton::leaveRestoresNormalLook()
{
    Window w;
    QVERIFY(w.show());
    // Moving from one button to the other clears the first button's inside and hot states. It also
    // repaints the first button without the hover look.
    w.pointerTo(w.first, QPoint(60, 12));
    QVERIFY(w.first->isHot());
    const int painted = w.first->paintCount();
    w.pointerTo(w.second, QPoint(60, 12));
    QVERIFY(!w.first->isMouseInside());
    QVERIFY(!w.first->isHot());
    QVERIFY(w.second->isHot());
    QTRY_VERIFY(w.first->paintCount() > painted);
}

void TstDsFancyButton::clickAndKeyboard()
{
    Window w;
    QVERIFY(w.show());
    QSignalSpy clicks(w.first, &QAbstractButton::clicked);

    QTest::mouseClick(w.first, Qt::LeftButton, {}, QPoint(60, 12));
    QCOMPARE(clicks.count(), 1);

    // StrongFocus lets Tab reach the button. With only two focusable buttons, Tab from the second
    // moves to the first.
    QCOMPARE(w.first->focusPolicy(), Qt::StrongFocus);
    w.widget.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.widget));
    w.second->setFocus();
    QTest::keyClick(&w.widget, Qt::Key_Tab);
    QVERIFY(w.first->hasFocus());

    // Space, Return and keypad Enter each click the button once.
    QTest::keyClick(w.first, Qt::Key_Space);
    QCOMPARE(clicks.count(), 2);
    QTest::keyClick(w.first, Qt::Key_Return);
    QCOMPARE(clicks.count(), 3);
    QTest::keyClick(w.first, Qt::Key_Enter, Qt::KeypadModifier);
    // Keypad Enter carries the keypad modifier; it clicks as well.
    QCOMPARE(clicks.count(), 4);
}

void TstDsFancyButton::acceleratorClicksInWindow()
{
    Window w;
    QVERIFY(w.show());
    w.widget.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.widget));
    QSignalSpy first(w.first, &QAbstractButton::clicked);
    QSignalSpy second(w.second, &QAbstractButton::clicked);

    // Each accelerator clicks only its own button. QTRY waits in case the click arrives after the
    // key event.
    QTest::keyClick(&w.widget, Qt::Key_A, Qt::AltModifier);
    QTRY_COMPARE(first.count(), 1);
    QCOMPARE(second.count(), 0);
    QTest::keyClick(&w.widget, Qt::Key_C, Qt::AltModifier);
    QTRY_COMPARE(second.count(), 1);
    QCOMPARE(first.count(), 1);
}

void TstDsFancyButton::disabledButtonIgnoresClicksAndAccelerator()
{
    Window w;
    QVERIFY(w.show());
    w.widget.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.widget));
    // The button is disabled before the spies start, so any click recorded afterwards would come
    // from the presses below.
    w.first->setEnabled(false);
    QSignalSpy clicks(w.first, &QAbstractButton::clicked);
    QSignalSpy other(w.second, &QAbstractButton::clicked);

    QTest::mouseClick(w.first, Qt::LeftButton, {}, QPoint(60, 12));
    QTest::keyClick(&w.widget, Qt::Key_A, Qt::AltModifier);
    // A later accelerator that does work proves the first one was handled.
    QTest::keyClick(&w.widget, Qt::Key_C, Qt::AltModifier);
    QTRY_COMPARE(other.count(), 1);
    QCOMPARE(clicks.count(), 0);
    // A disabled button draws its caption in grey (128,128,128).
    QCOMPARE(w.first->captionColor(), QColor(128, 128, 128));
}

void TstDsFancyButton::accessibleNameIsCaption()
{
    Window w;
    QVERIFY(w.show());
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w.first);
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::Button);
    // The accessible name is the caption without its & marker.
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Set All"));
}

QTEST_MAIN(TstDsFancyButton)
#include "tst_dsfancybutton.moc"

// The flat check box: the colours of its square in each state.

#include "platform/ui/pack/FlatStyle.h"

#include <QtTest>
#include <QWidget>

using vespera::ui::FlatCheckBox;

class TstFlatCheckBox : public QObject {
    Q_OBJECT

private slots:
    void squareColours()
    {
        QWidget window;
        // The box must start unfocused, so that the centre colour can be compared before and after
        // it takes focus.
        QWidget other(&window); // holds the focus at first
        other.setFocusPolicy(Qt::StrongFocus);
        other.setGeometry(100, 10, 20, 20);
        FlatCheckBox box(QStringLiteral("7 h"), &window);
        box.setGeometry(10, 10, 60, 20);
        box.setColors(QColor(8, 36, 107), QColor(181, 190, 214), QColor(159, 171, 202));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        other.setFocus();
        QTRY_VERIFY(other.hasFocus());
        const QRect square = box.squareRect();
        const QPoint centre = square.center();
        // The widget is grabbed again on every call, so each read sees its current state rather
        // than an earlier snapshot.
        const auto at = [&](QPoint p) { return box.grab().toImage().pixelColor(p); };

        // Unfocused and unpressed: the border is the first colour and the inside is white.
        QCOMPARE(at(square.topLeft()), QColor(8, 36, 107));
        QCOMPARE(at(centre), QColor(Qt::white));
        box.setFocus();
        QTRY_VERIFY(box.hasFocus());
        // Focus alone changes the inside to the second colour.
        QCOMPARE(at(centre), QColor(181, 190, 214));
        QTest::mousePress(&box, Qt::LeftButton, {}, centre);
        // While the button is held, the inside is the third colour. The release then checks the
        // box.
        QCOMPARE(at(centre), QColor(159, 171, 202));
        QTest::mouseRelease(&box, Qt::LeftButton, {}, centre);
        QVERIFY(box.isChecked());
        // The tick crosses the square in the border colour.
        const QImage ticked = box.grab().toImage();
        bool tickDrawn = false;
        // The scan stays three pixels inside each edge, so pixels of the border, which has the
        // same colour, cannot count as the tick.
        for (int x = square.left() + 3; x < square.right() - 2 && !tickDrawn; ++x)
            for (int y = square.top() + 3; y < square.bottom() - 2 && !tickDrawn; ++y)
                tickDrawn = ticked.pixelColor(x, y) == QColor(8, 36, 107);
        QVERIFY(tickDrawn);
    }
};

QTEST_MAIN(TstFlatCheckBox)
#include "tst_flatcheckbox.moc"

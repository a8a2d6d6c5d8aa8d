/*
 * Draws all the program's pictures with QPainter at run time, from basic shapes. picture() renders
 * one Picture value into a transparent square of the requested side, using shared helpers for the
 * clock face, person, arrow and gear. icon() and productIcon() wrap these drawings in icon engines
 * that draw only when a size is asked for and cache each result. The remaining functions paint the
 * larger decorative pictures at whatever size the caller passes, and windowFont() with
 * sansFamilies() supplies the fonts for the windows and the word mark.
 */
#include "app/Artwork.h"

#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

namespace vespera::art {

namespace {

const QColor kBlue(1, 72, 172);
const QColor kSky(95, 137, 201);
const QColor kOrange(255, 128, 0);
const QColor kGreen(30, 150, 60);
const QColor kRed(190, 30, 30);

// Every square picture starts from a transparent pixmap, so only the painted shapes show over the
// widget behind it.
QPixmap canvas(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    return pm;
}

// Draws a shaded dial with two hands. Angles are in degrees from the positive x axis, with y
// growing downwards, so 0° points right and 90° points down. The rim and hand widths scale with
// the rect's width (1/12 and 1/16).
void clockFace(QPainter &p, const QRectF &r, const QColor &rim, int hour, int minute)
{
    QRadialGradient g(r.center(), r.width() / 2);
    g.setColorAt(0, Qt::white);
    g.setColorAt(1, QColor(220, 230, 245));
    p.setBrush(g);
    p.setPen(QPen(rim, r.width() / 12));
    p.drawEllipse(r);
    const QPointF c = r.center();
    const double rad = r.width() / 2;
    p.setPen(QPen(Qt::black, r.width() / 16, Qt::SolidLine, Qt::RoundCap));
    // hour % 12 puts 19 at the same angle as 7. Each hour is 30° and each minute moves the hour
    // hand a further 0.5°, so 7:00 gives 7 × 30 − 90 = 120° (towards the lower left) and the
    // minute hand 0 × 6 − 90 = −90° (straight up).
    const double ha = (hour % 12 + minute / 60.0) * 30.0 - 90.0;
    const double ma = minute * 6.0 - 90.0;
    p.drawLine(c, c + QPointF(qCos(qDegreesToRadians(ha)), qSin(qDegreesToRadians(ha))) * rad * 0.5);
    p.drawLine(c, c + QPointF(qCos(qDegreesToRadians(ma)), qSin(qDegreesToRadians(ma))) * rad * 0.75);
}

// Draws a head circle 40% of the rect's width wide, centred at the top, over a rounded body that
// starts 42% of the width below the top and runs to the bottom. All proportions follow the width,
// so a rect taller than it is wide lengthens only the body.
void person(QPainter &p, const QRectF &r, const QColor &body)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 205, 160));
    p.drawEllipse(QRectF(r.x() + r.width() * 0.3, r.y(), r.width() * 0.4, r.width() * 0.4));
    p.setBrush(body);
    QPainterPath path;
    path.addRoundedRect(QRectF(r.x() + r.width() * 0.15, r.y() + r.width() * 0.42, r.width() * 0.7, r.height() - r.width() * 0.42),
                        r.width() * 0.2, r.width() * 0.2);
    p.drawPath(path);
}

// Builds a seven-point block arrow. The shaft is 30% of the rect's height thick (0.15 above and
// below the middle) and runs from one edge to the centre; the head runs from the centre to the
// opposite edge's midpoint. right chooses which edge holds the tip.
void arrow(QPainter &p, const QRectF &r, const QColor &c, bool right)
{
    QPainterPath path;
    const double mid = r.center().y();
    if (right) {
        path.moveTo(r.left(), mid - r.height() * 0.15);
        path.lineTo(r.center().x(), mid - r.height() * 0.15);
        path.lineTo(r.center().x(), r.top());
        path.lineTo(r.right(), mid);
        path.lineTo(r.center().x(), r.bottom());
        path.lineTo(r.center().x(), mid + r.height() * 0.15);
        path.lineTo(r.left(), mid + r.height() * 0.15);
    } else {
        path.moveTo(r.right(), mid - r.height() * 0.15);
        path.lineTo(r.center().x(), mid - r.height() * 0.15);
        path.lineTo(r.center().x(), r.top());
        path.lineTo(r.left(), mid);
        path.lineTo(r.center().x(), r.bottom());
        path.lineTo(r.center().x(), mid + r.height() * 0.15);
        path.lineTo(r.right(), mid + r.height() * 0.15);
    }
    path.closeSubpath();
    p.setPen(QPen(c.darker(150), 1));
    p.setBrush(c);
    p.drawPath(path);
}

// Makes a star-shaped gear from 16 vertices every 22.5°, alternating between the full radius and
// 72% of it, which gives eight teeth. A hole of 30% of the radius is removed by path subtraction,
// so the background shows through it.
void gear(QPainter &p, const QRectF &r, const QColor &c)
{
    QPainterPath path;
    const QPointF ctr = r.center();
    const double outer = r.width() / 2, inner = outer * 0.72;
    for (int i = 0; i < 16; ++i) {
        const double a = qDegreesToRadians(i * 22.5);
        const double rr = (i % 2 == 0) ? outer : inner;
        const QPointF pt = ctr + QPointF(qCos(a), qSin(a)) * rr;
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    path.closeSubpath();
    QPainterPath hole;
    hole.addEllipse(ctr, outer * 0.3, outer * 0.3);
    p.setPen(QPen(c.darker(160), 1));
    p.setBrush(c);
    p.drawPath(path.subtracted(hole));
}

} // namespace

// The families are tried in order: Liberation Sans, then the requested face, then Arial, then
// DejaVu Sans. With preferred "Tahoma", the first of those four that is installed is used.
QStringList sansFamilies(const QString &preferred)
{
    // The named face comes after the metric-compatible one: fontconfig would
    // otherwise answer a missing face with a much wider substitute.
    return {QStringLiteral("Liberation Sans"), preferred, QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")};
}

QFont windowFont()
{
    QFont f;
    f.setFamilies(sansFamilies(QStringLiteral("MS Sans Serif")));
    // A pixel size rather than a point size keeps the text 11 pixels high whatever the screen's
    // dots per inch.
    f.setPixelSize(11);
    return f;
}

QPixmap picture(Picture which, int size)
{
    QPixmap pm = canvas(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // All shapes are laid out in an inner square inset 6% on each side. For size 16 that square
    // starts at (0.96, 0.96) with sides of 14.08, which keeps antialiased edges and strokes off
    // the pixmap's border.
    const QRectF r(size * 0.06, size * 0.06, size * 0.88, size * 0.88);
    switch (which) {
    case Picture::Start: {
        QPainterPath house;
        house.moveTo(r.center().x(), r.top());
        house.lineTo(r.right(), r.center().y() - r.height() * 0.05);
        house.lineTo(r.left(), r.center().y() - r.height() * 0.05);
        house.closeSubpath();
        p.setPen(QPen(kRed.darker(130), 1));
        p.setBrush(kRed);
        p.drawPath(house);
        p.setBrush(QColor(245, 235, 210));
        // The wall runs from the eaves line, 5% of the height above the centre, down 55% of the
        // height; the door below sits on the bottom edge of r.
        p.drawRect(QRectF(r.left() + r.width() * 0.15, r.center().y() - r.height() * 0.05, r.width() * 0.7, r.height() * 0.55));
        p.setBrush(kBlue);
        p.drawRect(QRectF(r.center().x() - r.width() * 0.1, r.bottom() - r.height() * 0.3, r.width() * 0.2, r.height() * 0.3));
        break;
    }
    case Picture::LogOn:
        person(p, QRectF(r.left(), r.top() + r.height() * 0.1, r.width() * 0.6, r.height() * 0.9), kBlue);
        arrow(p, QRectF(r.left() + r.width() * 0.5, r.top() + r.height() * 0.5, r.width() * 0.5, r.height() * 0.4), kGreen, true);
        break;
    case Picture::LogOff:
        clockFace(p, QRectF(r.left(), r.top(), r.width() * 0.75, r.height() * 0.75), kBlue, 7, 0);
        arrow(p, QRectF(r.left() + r.width() * 0.45, r.top() + r.height() * 0.55, r.width() * 0.55, r.height() * 0.42), kOrange, false);
        break;
    case Picture::Options:
        gear(p, r, QColor(150, 160, 175));
        break;
    case Picture::Help: {
        p.setPen(QPen(kBlue.darker(120), 1));
        p.setBrush(kBlue);
        p.drawEllipse(r);
        QFont f;
        // The glyph's font is 65% of the side, cast to int, so a 16-pixel icon gets 10 pixels.
        f.setPixelSize(int(size * 0.65));
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(r, Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    case Picture::Web: {
        QRadialGradient g(r.center() - QPointF(r.width() * 0.15, r.height() * 0.15), r.width() * 0.7);
        g.setColorAt(0, QColor(150, 200, 255));
        g.setColorAt(1, kBlue);
        p.setBrush(g);
        p.setPen(QPen(kBlue.darker(140), 1));
        p.drawEllipse(r);
        p.setBrush(Qt::NoBrush);
        // The meridian and equator lines are translucent white, and their pen grows with the size
        // (size/24, under one pixel at 16).
        p.setPen(QPen(QColor(255, 255, 255, 170), size / 24.0));
        p.drawEllipse(QRectF(r.center().x() - r.width() * 0.22, r.top(), r.width() * 0.44, r.height()));
        p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
        p.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
        break;
    }
    case Picture::About: {
        p.setPen(QPen(kBlue.darker(120), 1));
        p.setBrush(QColor(240, 245, 255));
        p.drawEllipse(r);
        QFont f;
        f.setPixelSize(int(size * 0.6));
        f.setBold(true);
        f.setItalic(true);
        p.setFont(f);
        p.setPen(kBlue);
        p.drawText(r, Qt::AlignCenter, QStringLiteral("i"));
        break;
    }
    case Picture::Exit:
        p.setPen(QPen(kRed, size / 8.0, Qt::SolidLine, Qt::RoundCap));
        // drawArc takes angles in sixteenths of a degree: the arc starts at 120° and sweeps 300°,
        // leaving a 60° gap at the top where the vertical stroke drawn next stands.
        p.drawArc(r.adjusted(size * 0.08, size * 0.12, -size * 0.08, 0), 120 * 16, 300 * 16);
        p.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.center().y()));
        break;
    case Picture::Graph:
        p.setPen(Qt::NoPen);
        // Four bars widen from 50% to 80% of r; every other bar is shifted right by a quarter, and
        // each is coloured by a hue step of 70°.
        for (int i = 0; i < 4; ++i) {
            p.setBrush(QColor::fromHsv(i * 70, 180, 220));
            p.drawRect(QRectF(r.left() + (i % 2) * r.width() * 0.25, r.top() + i * r.height() * 0.25,
                              r.width() * (0.5 + 0.1 * i), r.height() * 0.2));
        }
        break;
    // These three share a green tick, and ClearAll, Cancel and Remove below share a red cross, so
    // the pictures alone do not tell them apart.
    case Picture::SetAll:
    case Picture::Ok:
    case Picture::Set:
        p.setPen(QPen(kGreen, size / 6.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(r.left() + r.width() * 0.1, r.center().y()),
                                  QPointF(r.left() + r.width() * 0.4, r.bottom() - r.height() * 0.1),
                                  QPointF(r.right() - r.width() * 0.05, r.top() + r.height() * 0.1)}));
        break;
    case Picture::ClearAll:
    case Picture::Cancel:
    case Picture::Remove:
        p.setPen(QPen(kRed, size / 6.0, Qt::SolidLine, Qt::RoundCap));
        // Both strokes are pulled in by 10% of the size at each end, so the round caps stay inside
        // the picture.
        p.drawLine(r.topLeft() + QPointF(size * 0.1, size * 0.1), r.bottomRight() - QPointF(size * 0.1, size * 0.1));
        p.drawLine(r.topRight() + QPointF(-size * 0.1, size * 0.1), r.bottomLeft() + QPointF(size * 0.1, -size * 0.1));
        break;
    case Picture::Apply:
        // Draws a smaller orange gear in the upper left of r, with a green tick across its lower
        // right.
        gear(p, QRectF(r.left(), r.top(), r.width() * 0.7, r.height() * 0.7), kOrange);
        p.setPen(QPen(kGreen, size / 7.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(r.center().x(), r.bottom() - r.height() * 0.2),
                                  QPointF(r.center().x() + r.width() * 0.15, r.bottom()),
                                  QPointF(r.right(), r.center().y())}));
        break;
    }
    return pm;
}

namespace {

// Draws a picture only when, and at the size, the icon is first shown: most
// menu icons are never drawn in a run.
class PictureEngine : public QIconEngine {
public:
    explicit PictureEngine(Picture which) : m_which(which) {}
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }
    // Uses the shorter side of the request, so a non-square request gets a square pixmap that
    // paint() then stretches into the rect. qMax(1, …) stops an empty or negative size from
    // reaching picture(). The icon state is ignored.
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State) override
    {
        const int side = qMax(1, qMin(size.width(), size.height()));
        // Side and mode share one key, with the mode in the low 8 bits and the side above them.
        // For example, side 16 in Disabled mode (1) gives 16 × 256 + 1 = 4097, so each size keeps
        // a separate entry per mode.
        const quint64 key = (quint64(side) << 8) | quint64(mode);
        if (!m_cache.contains(key)) {
            QPixmap pm = picture(m_which, side);
            if (mode == QIcon::Disabled) {
                // Converting to ARGB32 lets pixel() and setPixel() read and write plain 32-bit
                // colours that include alpha.
                QImage img = pm.toImage().convertToFormat(QImage::Format_ARGB32);
                for (int y = 0; y < img.height(); ++y)
                    for (int x = 0; x < img.width(); ++x) {
                        const QRgb c = img.pixel(x, y);
                        const int g = qGray(c);
                        // Each pixel becomes its grey value at half its alpha, so a fully opaque
                        // pixel ends at alpha 127.
                        img.setPixel(x, y, qRgba(g, g, g, qAlpha(c) / 2));
                    }
                pm = QPixmap::fromImage(img);
            }
            m_cache.insert(key, pm);
        }
        return m_cache.value(key);
    }
    // A clone starts with an empty cache and draws its sizes again.
    QIconEngine *clone() const override { return new PictureEngine(m_which); }
    // Reports the requested size unchanged, since the drawing can be made at any size.
    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override { return size; }

private:
    Picture m_which;
    QHash<quint64, QPixmap> m_cache;
};

} // namespace

QIcon icon(Picture which)
{
    return QIcon(new PictureEngine(which));
}

namespace {

// Draws a rounded square with a sky-to-blue gradient and a clock at 7:00 with a gold rim. The
// crescent is a circle with a second, shifted circle subtracted from it. Every measure is a
// fraction of s, so the drawing scales to any size.
QPixmap productPixmap(int s)
{
    {
        QPixmap pm = canvas(s);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(0, 0, 0, s);
        g.setColorAt(0, kSky);
        g.setColorAt(1, kBlue);
        p.setBrush(g);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(0, 0, s, s), s * 0.2, s * 0.2);
        // A crescent moon over a clock: evening hours.
        clockFace(p, QRectF(s * 0.12, s * 0.2, s * 0.68, s * 0.68), QColor(255, 200, 60), 7, 0);
        QPainterPath moon;
        moon.addEllipse(QRectF(s * 0.6, s * 0.05, s * 0.32, s * 0.32));
        QPainterPath bite;
        bite.addEllipse(QRectF(s * 0.68, s * 0.02, s * 0.3, s * 0.3));
        p.setBrush(QColor(255, 220, 90));
        p.drawPath(moon.subtracted(bite));
        // end() finishes painting before the pixmap is returned.
        p.end();
        return pm;
    }
}

class ProductEngine : public QIconEngine {
public:
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }
    // Cached by side only, ignoring mode and state, so a disabled product icon looks the same as
    // the normal one.
    QPixmap pixmap(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        const int side = qMax(1, qMin(size.width(), size.height()));
        if (!m_cache.contains(side))
            m_cache.insert(side, productPixmap(side));
        return m_cache.value(side);
    }
    QIconEngine *clone() const override { return new ProductEngine; }
    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override { return size; }

private:
    QHash<int, QPixmap> m_cache;
};

} // namespace

QIcon productIcon()
{
    return QIcon(new ProductEngine);
}

// Both moon ellipses take their height from w as well as their width, so the moon stays round in a
// tall picture.
QPixmap welcomePicture(QSize size)
{
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = size.width(), h = size.height();
    // Evening sky with moon and stars over a small house.
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(20, 30, 90));
    sky.setColorAt(0.7, QColor(95, 137, 201));
    sky.setColorAt(1, QColor(250, 200, 120));
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawRoundedRect(QRectF(0, 0, w, h), 12, 12);
    p.setBrush(QColor(255, 240, 170));
    QPainterPath moon;
    moon.addEllipse(QRectF(w * 0.55, h * 0.06, w * 0.3, w * 0.3));
    QPainterPath bite;
    bite.addEllipse(QRectF(w * 0.63, h * 0.04, w * 0.28, w * 0.28));
    p.drawPath(moon.subtracted(bite));
    p.setBrush(Qt::white);
    // Star positions are fractions of the width and height, each drawn with a fixed 1.6-pixel
    // radius.
    const QPointF stars[] = {{0.15, 0.08}, {0.35, 0.15}, {0.2, 0.3}, {0.8, 0.35}, {0.45, 0.05}, {0.1, 0.45}};
    for (const QPointF &s : stars)
        p.drawEllipse(QPointF(s.x() * w, s.y() * h), 1.6, 1.6);
    p.setBrush(QColor(60, 60, 80));
    QPainterPath house;
    // The house outline has five points: eaves at 80% of the height, the ridge at 60%, and walls
    // down to the bottom edge. Two lit windows follow.
    house.moveTo(w * 0.1, h * 0.8);
    house.lineTo(w * 0.5, h * 0.6);
    house.lineTo(w * 0.9, h * 0.8);
    house.lineTo(w * 0.9, h);
    house.lineTo(w * 0.1, h);
    house.closeSubpath();
    p.drawPath(house);
    p.setBrush(QColor(255, 220, 120));
    p.drawRect(QRectF(w * 0.25, h * 0.82, w * 0.15, h * 0.07));
    p.drawRect(QRectF(w * 0.6, h * 0.82, w * 0.15, h * 0.07));
    return pm;
}

QPixmap backgroundPicture(QSize size)
{
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Faint clock rings, bottom right.
    p.setBrush(Qt::NoBrush);
    // Draws four concentric rings centred at 85% of the width and height, with radii 80, 125, 170
    // and 215 pixels. Their alpha falls 60, 48, 36, 24, so the outer rings fade. The radii are
    // fixed, so only the centre follows the size.
    for (int i = 0; i < 4; ++i) {
        p.setPen(QPen(QColor(255, 255, 255, 60 - i * 12), 6));
        const double rr = 80 + i * 45;
        p.drawEllipse(QPointF(size.width() * 0.85, size.height() * 0.85), rr, rr);
    }
    return pm;
}

QPixmap aboutFrame(QSize size)
{
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255, 200), 3));
    p.setBrush(QColor(255, 255, 255, 90));
    // The 2-pixel inset keeps the 3-pixel pen, which spreads 1.5 pixels either side of the
    // outline, inside the pixmap.
    p.drawRoundedRect(QRectF(2, 2, size.width() - 4, size.height() - 4), 18, 18);
    return pm;
}

QPixmap aboutWordMark(QSize size)
{
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f = windowFont();
    // The font height is four fifths of the picture height in integer arithmetic: a height of 28
    // gives 22 pixels.
    f.setPixelSize(size.height() * 4 / 5);
    f.setBold(true);
    QPainterPath word;
    // addText puts the baseline at y 0, so the path lies mostly above the origin until its
    // bounding box is used to move it.
    word.addText(0, 0, f, QStringLiteral("Vespera!"));
    // Centred in the picture, with a soft white halo so it reads on the gradient.
    const QRectF box = word.boundingRect();
    word.translate(QPointF(size.width() / 2.0, size.height() / 2.0) - box.center());
    p.setPen(QPen(QColor(255, 255, 255, 170), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // The halo stroke is drawn first and the fill over it, so only the outer half of the 3-pixel
    // white stroke stays visible.
    p.drawPath(word);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(8, 36, 107));
    p.drawPath(word);
    return pm;
}

QPixmap aboutLogo(QSize size)
{
    // Goes through the product icon, so the logo and the window icon come from the same drawing
    // and cache.
    return productIcon().pixmap(size);
}

} // namespace vespera::art

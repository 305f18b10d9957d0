#include "ButtonFaces.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <QTextStream>
#include <QVector>
#include <cmath>

namespace {

constexpr double kDesign = 128.0;
const QPointF kCentre(64.0, 64.0);
constexpr double kRimRadius = 60.0;
constexpr double kFaceRadius = 55.5;

struct FaceColours {
    QColor rimTop;
    QColor rimBottom;
    QColor faceLight;
    QColor faceBase;
    QColor faceDark;
};

const FaceColours kOrange{QColor(0xF0, 0x8A, 0x2C), QColor(0xA8, 0x48, 0x06),
                          QColor(0xFF, 0xC0, 0x70), QColor(0xF5, 0x8A, 0x1F),
                          QColor(0xD2, 0x5C, 0x06)};
const FaceColours kGrey{QColor(0xC8, 0xC8, 0xC8), QColor(0x80, 0x80, 0x80),
                        QColor(0xFA, 0xFA, 0xFA), QColor(0xDC, 0xDC, 0xDC),
                        QColor(0xB2, 0xB2, 0xB2)};

QImage BlankCanvas(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void BeginDesign(QPainter& p, int size) {
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / kDesign, size / kDesign);
    p.setPen(Qt::NoPen);
}

// A round, slightly domed button: a soft shadow, a darker rim, a face lit
// from the upper left and a faint gloss on its upper half.
void DrawDisc(QPainter& p, const FaceColours& c) {
    QRadialGradient shadow(kCentre + QPointF(0, 2.5), kRimRadius + 3.5);
    shadow.setColorAt(0.86, QColor(0, 0, 0, 90));
    shadow.setColorAt(1.0, QColor(0, 0, 0, 0));
    p.setBrush(shadow);
    p.drawEllipse(kCentre + QPointF(0, 2.5), kRimRadius + 3.5, kRimRadius + 3.5);

    QLinearGradient rim(0, kCentre.y() - kRimRadius, 0, kCentre.y() + kRimRadius);
    rim.setColorAt(0.0, c.rimTop);
    rim.setColorAt(1.0, c.rimBottom);
    p.setBrush(rim);
    p.drawEllipse(kCentre, kRimRadius, kRimRadius);

    QRadialGradient face(QPointF(54, 42), 86, QPointF(48, 34));
    face.setColorAt(0.0, c.faceLight);
    face.setColorAt(0.45, c.faceBase);
    face.setColorAt(1.0, c.faceDark);
    p.setBrush(face);
    p.drawEllipse(kCentre, kFaceRadius, kFaceRadius);

    QPainterPath faceClip;
    faceClip.addEllipse(kCentre, kFaceRadius, kFaceRadius);
    QPainterPath gloss;
    gloss.addEllipse(QRectF(22, 11, 84, 56));
    QLinearGradient shine(0, 11, 0, 67);
    shine.setColorAt(0.0, QColor(255, 255, 255, 120));
    shine.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.setBrush(shine);
    p.drawPath(gloss.intersected(faceClip));
}

// Fills `shape` with a soft drop shadow below it, then the colour itself.
// The pen rounds the corners.
void DrawGlyph(QPainter& p, const QPainterPath& shape, const QColor& colour, double roundness) {
    const QColor shadowColour(0, 0, 0, 60);
    p.save();
    p.translate(0, 1.8);
    p.setPen(QPen(shadowColour, roundness, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(shadowColour);
    p.drawPath(shape);
    p.restore();
    p.setPen(QPen(colour, roundness, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(colour);
    p.drawPath(shape);
    p.setPen(Qt::NoPen);
}

QPainterPath PlayTriangle() {
    // The centroid sits a little right of the centre so the triangle looks
    // centred in the circle.
    QPainterPath path;
    path.addPolygon(QPolygonF{QPointF(52, 40), QPointF(52, 88), QPointF(92, 64)});
    path.closeSubpath();
    return path;
}

// The shutter of the application icon: six blades around a hexagonal
// opening. Each blade edge starts at a corner of the opening and runs along
// the hexagon's side until it meets the white ring.
constexpr double kLensRadius = 35.0;
constexpr double kOpeningRadius = 13.0;
constexpr double kBladeWidth = 3.6;

QVector<QPointF> OpeningCorners() {
    QVector<QPointF> corners;
    for (int i = 0; i < 6; ++i) {
        const double angle = (60.0 * i - 90.0) * M_PI / 180.0;
        corners.append(kCentre + kOpeningRadius * QPointF(std::cos(angle), std::sin(angle)));
    }
    return corners;
}

// Blade edges as (start, end) pairs.
QVector<QPair<QPointF, QPointF>> BladeEdges() {
    const QVector<QPointF> corners = OpeningCorners();
    QVector<QPair<QPointF, QPointF>> edges;
    for (int i = 0; i < 6; ++i) {
        const QPointF from = corners[i];
        const QPointF prev = corners[(i + 5) % 6];
        QPointF d = from - prev;
        d /= std::hypot(d.x(), d.y());
        // |from + t d - centre| = lens radius, the positive root.
        const QPointF o = from - kCentre;
        const double b = o.x() * d.x() + o.y() * d.y();
        const double cc = o.x() * o.x() + o.y() * o.y() - kLensRadius * kLensRadius;
        const double t = -b + std::sqrt(b * b - cc);
        edges.append({from, from + t * d});
    }
    return edges;
}

QString Num(double v) {
    return QString::number(v, 'f', 2);
}

QString HexColour(const QColor& c) {
    return c.name(QColor::HexRgb).toUpper();
}

} // namespace

QImage DrawStartFace(int size) {
    QImage image = BlankCanvas(size);
    QPainter p(&image);
    BeginDesign(p, size);
    DrawDisc(p, kOrange);
    DrawGlyph(p, PlayTriangle(), Qt::white, 9.0);
    return image;
}

QImage DrawStopFace(int size) {
    QImage image = BlankCanvas(size);
    QPainter p(&image);
    BeginDesign(p, size);
    DrawDisc(p, kGrey);
    QPainterPath square;
    square.addRoundedRect(QRectF(45, 45, 38, 38), 4, 4);
    DrawGlyph(p, square, QColor(0x3A, 0x3A, 0x3A), 6.0);
    return image;
}

QImage DrawAppIcon(int size) {
    QImage image = BlankCanvas(size);
    QPainter p(&image);
    BeginDesign(p, size);
    DrawDisc(p, kOrange);

    QPainterPath lens;
    lens.addEllipse(kCentre, kLensRadius, kLensRadius);
    DrawGlyph(p, lens, Qt::white, 0.0);

    p.setPen(QPen(kOrange.faceDark, kBladeWidth, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(QPolygonF(OpeningCorners()));
    for (const auto& edge : BladeEdges()) {
        p.drawLine(edge.first, edge.second);
    }
    return image;
}

QString AppIconSvg() {
    QString svg;
    QTextStream out(&svg);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"128\" height=\"128\" "
           "viewBox=\"0 0 128 128\">\n"
        << "  <defs>\n"
        << "    <radialGradient id=\"shadow\" cx=\"64\" cy=\"66.5\" r=\"63.5\" "
           "gradientUnits=\"userSpaceOnUse\">\n"
        << "      <stop offset=\"0.86\" stop-color=\"#000000\" stop-opacity=\"0.35\"/>\n"
        << "      <stop offset=\"1\" stop-color=\"#000000\" stop-opacity=\"0\"/>\n"
        << "    </radialGradient>\n"
        << "    <linearGradient id=\"rim\" x1=\"0\" y1=\"4\" x2=\"0\" y2=\"124\" "
           "gradientUnits=\"userSpaceOnUse\">\n"
        << "      <stop offset=\"0\" stop-color=\"" << HexColour(kOrange.rimTop) << "\"/>\n"
        << "      <stop offset=\"1\" stop-color=\"" << HexColour(kOrange.rimBottom) << "\"/>\n"
        << "    </linearGradient>\n"
        << "    <radialGradient id=\"face\" cx=\"54\" cy=\"42\" r=\"86\" fx=\"48\" fy=\"34\" "
           "gradientUnits=\"userSpaceOnUse\">\n"
        << "      <stop offset=\"0\" stop-color=\"" << HexColour(kOrange.faceLight) << "\"/>\n"
        << "      <stop offset=\"0.45\" stop-color=\"" << HexColour(kOrange.faceBase) << "\"/>\n"
        << "      <stop offset=\"1\" stop-color=\"" << HexColour(kOrange.faceDark) << "\"/>\n"
        << "    </radialGradient>\n"
        << "    <linearGradient id=\"shine\" x1=\"0\" y1=\"11\" x2=\"0\" y2=\"67\" "
           "gradientUnits=\"userSpaceOnUse\">\n"
        << "      <stop offset=\"0\" stop-color=\"#FFFFFF\" stop-opacity=\"0.47\"/>\n"
        << "      <stop offset=\"1\" stop-color=\"#FFFFFF\" stop-opacity=\"0\"/>\n"
        << "    </linearGradient>\n"
        << "    <clipPath id=\"faceClip\">\n"
        << "      <circle cx=\"64\" cy=\"64\" r=\"" << Num(kFaceRadius) << "\"/>\n"
        << "    </clipPath>\n"
        << "  </defs>\n"
        << "  <circle cx=\"64\" cy=\"66.5\" r=\"63.5\" fill=\"url(#shadow)\"/>\n"
        << "  <circle cx=\"64\" cy=\"64\" r=\"" << Num(kRimRadius) << "\" fill=\"url(#rim)\"/>\n"
        << "  <circle cx=\"64\" cy=\"64\" r=\"" << Num(kFaceRadius) << "\" fill=\"url(#face)\"/>\n"
        << "  <ellipse cx=\"64\" cy=\"39\" rx=\"42\" ry=\"28\" fill=\"url(#shine)\" "
           "clip-path=\"url(#faceClip)\"/>\n"
        << "  <circle cx=\"64\" cy=\"65.8\" r=\"" << Num(kLensRadius)
        << "\" fill=\"#000000\" fill-opacity=\"0.24\"/>\n"
        << "  <circle cx=\"64\" cy=\"64\" r=\"" << Num(kLensRadius) << "\" fill=\"#FFFFFF\"/>\n"
        << "  <g fill=\"none\" stroke=\"" << HexColour(kOrange.faceDark) << "\" stroke-width=\""
        << Num(kBladeWidth) << "\" stroke-linejoin=\"round\">\n";
    QString polygon;
    for (const QPointF& corner : OpeningCorners()) {
        polygon += Num(corner.x()) + "," + Num(corner.y()) + " ";
    }
    out << "    <polygon points=\"" << polygon.trimmed() << "\"/>\n";
    for (const auto& edge : BladeEdges()) {
        out << "    <line x1=\"" << Num(edge.first.x()) << "\" y1=\"" << Num(edge.first.y())
            << "\" x2=\"" << Num(edge.second.x()) << "\" y2=\"" << Num(edge.second.y()) << "\"/>\n";
    }
    out << "  </g>\n</svg>\n";
    return svg;
}

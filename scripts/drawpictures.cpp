// Draws the program's pictures into resources/. Not part of the build: the
// PNG files it makes are kept in the repository. To redraw them:
//
//   g++ -std=c++20 -fPIC scripts/drawpictures.cpp -o /tmp/drawpictures $(pkg-config --cflags --libs Qt6Gui)
//   QT_QPA_PLATFORM=offscreen /tmp/drawpictures resources
//
// The icon and the three signs are shown with their pure white pixels made
// transparent, so they are drawn on pure white and use off-white (never
// #FFFFFF) for white details inside the drawing. The flags keep their white.

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QtMath>
#include <cstdio>

namespace {

const QColor kOffWhite(250, 250, 250);
const QColor kInk(40, 40, 40);

QImage canvas(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

QFont boldFont(int pixelSize)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(true);
    return font;
}

bool save(const QImage &image, const QDir &folder, const char *name)
{
    const QString path = folder.filePath(QString::fromLatin1(name) + QStringLiteral(".png"));
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

// A small steam locomotive seen from the side, standing on a rail.
QImage drawIcon()
{
    QImage image = canvas(85, 85);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);

    // Steam puffs above the chimney.
    p.setBrush(QColor(205, 210, 216));
    p.drawEllipse(QPointF(27, 12), 6, 5);
    p.drawEllipse(QPointF(37, 8), 5, 4);
    p.drawEllipse(QPointF(46, 6), 3.5, 3);

    // Rail and sleepers.
    p.setBrush(QColor(120, 90, 60));
    for (int x = 4; x < 82; x += 12)
        p.drawRect(QRectF(x, 75, 7, 4));
    p.setBrush(QColor(90, 90, 96));
    p.drawRect(QRectF(2, 72, 81, 3));

    const QColor body(28, 92, 62);
    const QColor bodyDark(18, 62, 42);
    const QColor red(196, 36, 36);

    // Running board / frame.
    p.setBrush(kInk);
    p.drawRect(QRectF(8, 52, 70, 6));

    // Boiler with a darker smokebox at the front.
    p.setBrush(body);
    p.drawRoundedRect(QRectF(12, 33, 46, 20), 4, 4);
    p.setBrush(bodyDark);
    p.drawRoundedRect(QRectF(10, 33, 10, 20), 3, 3);
    // Boiler bands.
    p.setBrush(QColor(212, 170, 60));
    p.drawRect(QRectF(30, 33, 2, 20));
    p.drawRect(QRectF(44, 33, 2, 20));

    // Chimney with a flared top, and the dome.
    p.setBrush(kInk);
    p.drawRect(QRectF(22, 21, 7, 13));
    p.drawRoundedRect(QRectF(20, 18, 11, 4), 1, 1);
    p.setBrush(QColor(212, 170, 60));
    p.drawChord(QRectF(35, 26, 10, 14), 0, 180 * 16);

    // Cab with a window and a roof.
    p.setBrush(body);
    p.drawRect(QRectF(56, 24, 20, 30));
    p.setBrush(QColor(255, 236, 160));
    p.drawRoundedRect(QRectF(60, 29, 12, 10), 2, 2);
    p.setBrush(kInk);
    p.drawRoundedRect(QRectF(53, 19, 26, 6), 2, 2);

    // Headlamp and front buffer beam.
    p.setBrush(QColor(250, 210, 40));
    p.drawEllipse(QPointF(9.5, 38), 3.5, 3.5);
    p.setBrush(red);
    p.drawRect(QRectF(4, 50, 7, 8));

    // Wheels: a small leading wheel and two big drivers, with a coupling rod.
    auto wheel = [&p, &red](QPointF centre, qreal radius) {
        p.setPen(QPen(kInk, 2));
        p.setBrush(red);
        p.drawEllipse(centre, radius, radius);
        p.setPen(Qt::NoPen);
        p.setBrush(kInk);
        p.drawEllipse(centre, 2, 2);
    };
    wheel(QPointF(17, 66), 5.5);
    wheel(QPointF(36, 62.5), 9);
    wheel(QPointF(57, 62.5), 9);
    p.setPen(QPen(QColor(150, 150, 156), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(36, 66), QPointF(57, 66));
    return image;
}

// A red octagon with a white rim and STOP.
QImage drawStop()
{
    QImage image = canvas(32, 32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    auto octagon = [](qreal inset) {
        // Flat sides 15.5 - inset from the centre.
        const qreal c = 16, r = (15.5 - inset) / std::cos(qDegreesToRadians(22.5));
        QPolygonF poly;
        for (int i = 0; i < 8; ++i) {
            const qreal a = qDegreesToRadians(22.5 + 45.0 * i);
            poly << QPointF(c + r * std::cos(a), c + r * std::sin(a));
        }
        return poly;
    };
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(150, 20, 20));
    p.drawPolygon(octagon(0));
    p.setBrush(kOffWhite);
    p.drawPolygon(octagon(1));
    p.setBrush(QColor(204, 30, 30));
    p.drawPolygon(octagon(2.5));
    p.setPen(kOffWhite);
    QFont font = boldFont(9);
    font.setStretch(QFont::SemiCondensed);
    p.setFont(font);
    p.drawText(QRectF(0, 0, 32, 32).adjusted(0, 0, 0, -1), Qt::AlignCenter, QStringLiteral("STOP"));
    return image;
}

// A green disc with a white rim and GO.
QImage drawGo()
{
    QImage image = canvas(32, 32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(16, 100, 40));
    p.drawEllipse(QPointF(16, 16), 15.5, 15.5);
    p.setBrush(kOffWhite);
    p.drawEllipse(QPointF(16, 16), 14.5, 14.5);
    p.setBrush(QColor(34, 150, 60));
    p.drawEllipse(QPointF(16, 16), 13, 13);
    p.setPen(kOffWhite);
    p.setFont(boldFont(12));
    p.drawText(QRectF(0, 0, 32, 32).adjusted(0, 0, 0, -1), Qt::AlignCenter, QStringLiteral("GO"));
    return image;
}

// A lit headlamp with its beam, and F0 beneath.
QImage drawF0()
{
    QImage image = canvas(32, 32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // Light beam spreading to the right.
    QPolygonF beam;
    beam << QPointF(10, 5) << QPointF(31, 1) << QPointF(31, 19) << QPointF(10, 15);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 230, 110));
    p.drawPolygon(beam);

    // Round lamp housing and its lens.
    p.setBrush(kInk);
    p.drawEllipse(QPointF(9, 10), 8, 8);
    p.setBrush(QColor(255, 214, 40));
    p.drawEllipse(QPointF(9, 10), 5.5, 5.5);
    p.setBrush(QColor(255, 246, 190));
    p.drawEllipse(QPointF(7.5, 8.5), 2, 2);

    p.setPen(kInk);
    p.setFont(boldFont(11));
    p.drawText(QRectF(0, 20, 32, 12), Qt::AlignCenter, QStringLiteral("F0"));
    return image;
}

// Flags: a grey frame around a 24 by 15 field, so their white shows on a
// white menu.
constexpr int kFieldW = 24;
constexpr int kFieldH = 15;

void flagCanvas(QPainter &p, QImage &image)
{
    image = canvas(kFieldW + 2, kFieldH + 2);
    p.begin(&image);
    p.setPen(QColor(128, 128, 128));
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, kFieldW + 1, kFieldH + 1);
    p.setPen(Qt::NoPen);
    p.translate(1, 1);
}

QImage drawBands(const QColor &a, const QColor &b, const QColor &c, bool vertical)
{
    QImage image;
    QPainter p;
    flagCanvas(p, image);
    const QColor colours[3] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(colours[i]);
        if (vertical)
            p.drawRect(i * kFieldW / 3, 0, kFieldW / 3, kFieldH);
        else
            p.drawRect(0, i * kFieldH / 3, kFieldW, kFieldH / 3);
    }
    p.end();
    return image;
}

// Blue field, white and red saltires, white and red cross.
QImage drawBritish()
{
    QImage image;
    QPainter p;
    flagCanvas(p, image);
    const QColor blue(1, 33, 105);
    const QColor red(200, 16, 46);
    p.setBrush(blue);
    p.drawRect(0, 0, kFieldW, kFieldH);

    p.setClipRect(0, 0, kFieldW, kFieldH);
    p.setRenderHint(QPainter::Antialiasing);
    const QLineF d1(0, 0, kFieldW, kFieldH);
    const QLineF d2(0, kFieldH, kFieldW, 0);
    p.setPen(QPen(Qt::white, 3.5));
    p.drawLine(d1);
    p.drawLine(d2);
    p.setPen(QPen(red, 1.2));
    p.drawLine(d1);
    p.drawLine(d2);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);

    p.setBrush(Qt::white);
    p.drawRect(9, 0, 6, kFieldH);
    p.drawRect(0, 5, kFieldW, 5);
    p.setBrush(red);
    p.drawRect(10, 0, 4, kFieldH);
    p.drawRect(0, 6, kFieldW, 3);
    p.end();
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("resources"));
    if (!folder.exists()) {
        std::fprintf(stderr, "no folder %s\n", qPrintable(folder.path()));
        return 1;
    }
    bool ok = true;
    ok &= save(drawIcon(), folder, "kestrowicon85");
    ok &= save(drawStop(), folder, "kestrowsmallsignstop");
    ok &= save(drawGo(), folder, "kestrowsmallsigngo");
    ok &= save(drawF0(), folder, "kestrowsmallsignf0");
    ok &= save(drawBritish(), folder, "BritishFlag");
    ok &= save(drawBands(QColor(174, 28, 40), Qt::white, QColor(33, 70, 139), false), folder, "DutchFlag");
    ok &= save(drawBands(QColor(0, 35, 149), Qt::white, QColor(237, 41, 57), true), folder, "FrenchFlag");
    ok &= save(drawBands(Qt::black, QColor(221, 0, 0), QColor(255, 206, 0), false), folder, "FRGFlag");
    return ok ? 0 : 1;
}

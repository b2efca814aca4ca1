// Renders the program's icon for the desktop's icon theme at build time:
//
//   kestrow_rendericons <icon.png> <out folder> <name> <size>...
//
// writes <out folder>/<size>x<size>/apps/<name>.png for every size, each the
// icon picture with its pure white made transparent (as the program shows
// it), scaled smoothly to size by size pixels.

#include "framework/Pictures.h"

#include <QDir>
#include <QImage>
#include <QString>
#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s <icon.png> <out folder> <name> <size>...\n", argv[0]);
        return 2;
    }
    const QString source = QString::fromLocal8Bit(argv[1]);
    const QDir out(QString::fromLocal8Bit(argv[2]));
    const QString name = QString::fromLocal8Bit(argv[3]);

    const QImage picture(source);
    if (picture.isNull()) {
        std::fprintf(stderr, "cannot read %s as a picture\n", argv[1]);
        return 1;
    }
    // Scaled with premultiplied alpha, so the transparent white does not
    // bleed into the edge of the drawing.
    const QImage icon =
        framework::WithWhiteTransparent(picture).convertToFormat(QImage::Format_ARGB32_Premultiplied);

    for (int i = 4; i < argc; ++i) {
        bool ok = false;
        const int size = QString::fromLocal8Bit(argv[i]).toInt(&ok);
        if (!ok || size < 1) {
            std::fprintf(stderr, "not a size: %s\n", argv[i]);
            return 2;
        }
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        if (!out.mkpath(folder)) {
            std::fprintf(stderr, "cannot make %s\n", qPrintable(out.filePath(folder)));
            return 1;
        }
        const QString path = out.filePath(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
        const QImage scaled = icon.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                  .convertToFormat(QImage::Format_ARGB32);
        if (!scaled.save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}

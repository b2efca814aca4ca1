/*
 * Finds the resource folder, a test override first, and reads pictures from it, counting each file
 * it opens. Nothing is cached here; PictureFilesRead lets callers check their own caching.
 */
#include "framework/Pictures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace framework {

namespace {
QString &overrideFolder()
{
    static QString folder;
    return folder;
}

// Counted once the file exists, before it is decoded, so a file that is no picture counts too
// although its image comes back null.
int gFilesRead = 0;
} // namespace

QString ResourceFolder()
{
    if (!overrideFolder().isEmpty())
        return overrideFolder();
    return ResourceFolderFor(QCoreApplication::applicationDirPath());
}

QString ResourceFolderFor(const QString &exeDir)
{
    const QDir dir(exeDir);
    const QString beside = dir.filePath(QStringLiteral("resources"));
    if (QFileInfo(beside).isDir())
        return beside;
    return QDir::cleanPath(dir.filePath(QStringLiteral("../share/kestrow/resources")));
}

void SetResourceFolder(const QString &path)
{
    overrideFolder() = path;
}

QImage OpenPicture(const QString &fileName)
{
    const QString path = QDir(ResourceFolder()).filePath(fileName);
    if (!QFileInfo(path).isFile())
        return {};
    ++gFilesRead;
    QImage image(path);
    return image;
}

int PictureFilesRead()
{
    return gFilesRead;
}

QImage WithWhiteTransparent(const QImage &image)
{
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            // Only the colour bits are compared: pure white of any alpha turns fully transparent,
            // and every other pixel keeps its alpha.
            if ((line[x] & 0x00FFFFFF) == 0x00FFFFFF)
                line[x] = qRgba(255, 255, 255, 0);
        }
    }
    return out;
}

} // namespace framework

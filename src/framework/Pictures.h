#pragma once
#include <QImage>
#include <QString>

// Pictures of the program's resource folder, found from where the executable
// is (never relative to the current folder).
namespace framework {

// The folder that holds the program's pictures: ResourceFolderFor the
// executable's folder.
QString ResourceFolder();
// The resource folder of a program whose executable lies in exeDir:
// exeDir/resources when that folder exists (the build tree), else
// exeDir/../share/kestrow/resources (the installed layout, <prefix>/bin and
// <prefix>/share), cleaned of "..", whether it exists or not.
QString ResourceFolderFor(const QString &exeDir);
// Tests point the program at another folder; an empty path restores the default.
void SetResourceFolder(const QString &path);

// Reads a picture file of the resource folder; a null image when the file is
// missing or not a picture.
QImage OpenPicture(const QString &fileName);
// How many picture files OpenPicture has read so far (tests check caching).
int PictureFilesRead();

// A copy of image whose white pixels are transparent.
QImage WithWhiteTransparent(const QImage &image);

} // namespace framework

/*
 * Loads eight fixed picture files on demand through framework::OpenPicture and caches each result
 * as a QPixmap in its gPictures row, so after the first good load an accessor returns the same
 * pointer every time. Each public accessor only hands its PictureId to picture(), and
 * ForgetPicturesForTesting deletes the cached pixmaps and clears the rows.
 */
#include "shell/Pictures.h"

#include "framework/Pictures.h"

#include <QImage>

namespace {

struct Picture {
    const char *fileName;
    bool whiteTransparent;
    QPixmap *loaded; // kept for the rest of the run once a load succeeds
};

// Each enumerator is an index into gPictures, so this order must match the order of the table's
// rows.
enum PictureId { Icon85, SignStop, SignGo, SignF0, FlagBritish, FlagDutch, FlagFrench, FlagFRG };

Picture gPictures[] = {
    {"kestrowicon85.png", true, nullptr},
    {"kestrowsmallsignstop.png", true, nullptr},
    {"kestrowsmallsigngo.png", true, nullptr},
    {"kestrowsmallsignf0.png", true, nullptr},
    {"BritishFlag.png", false, nullptr},
    {"DutchFlag.png", false, nullptr},
    {"FrenchFlag.png", false, nullptr},
    {"FRGFlag.png", false, nullptr},
};

// A failed load leaves nothing behind, so the next call tries the file again.
const QPixmap *picture(PictureId id)
{
    Picture &p = gPictures[id];
    if (p.loaded)
        return p.loaded;
    QImage image = framework::OpenPicture(QString::fromLatin1(p.fileName));
    if (image.isNull())
        return nullptr;
    // Transparency is applied before the pixmap is made, so the cached copy already has it.
    if (p.whiteTransparent)
        image = framework::WithWhiteTransparent(image);
    p.loaded = new QPixmap(QPixmap::fromImage(image));
    return p.loaded;
}

} // namespace

const QPixmap *kestrowicon85() { return picture(Icon85); }
const QPixmap *kestrowsmallsignstop() { return picture(SignStop); }
const QPixmap *kestrowsmallsigngo() { return picture(SignGo); }
const QPixmap *kestrowsmallsignf0() { return picture(SignF0); }
const QPixmap *BritishFlag() { return picture(FlagBritish); }
const QPixmap *DutchFlag() { return picture(FlagDutch); }
const QPixmap *FrenchFlag() { return picture(FlagFrench); }
const QPixmap *FRGFlag() { return picture(FlagFRG); }

void ForgetPicturesForTesting()
{
    for (Picture &p : gPictures) {
        delete p.loaded;
        p.loaded = nullptr;
    }
}

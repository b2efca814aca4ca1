/*
 * Tests the picture accessors and the framework's resource-folder lookup against real PNG files.
 * Before each test function, or each of its data rows, init forgets the cached pictures, makes a
 * fresh temporary folder and points the resource folder at it. cleanup undoes this afterwards.
 * Data-driven rows come from the kPictures table, so each accessor is checked for loading once,
 * caching, retrying after a failure and turning white transparent. framework::PictureFilesRead is
 * read before and after the calls, and the difference shows how many file reads they caused.
 */
#include "framework/Pictures.h"
#include "shell/Pictures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include "TestMain.h"

namespace {

using Accessor = const QPixmap *(*)();

// One row per accessor: the file stem and row tag, the function itself, and whether pure white in
// its picture should come out transparent.
struct Entry {
    const char *name;
    Accessor accessor;
    bool whiteTransparent;
};

// The icon and the three signs expect white to become transparent, and the four flags keep it
// opaque; addAllAccessorRows and picturesAreSeparate both walk this table.
const Entry kPictures[] = {
    {"kestrowicon85", kestrowicon85, true},
    {"kestrowsmallsignstop", kestrowsmallsignstop, true},
    {"kestrowsmallsigngo", kestrowsmallsigngo, true},
    {"kestrowsmallsignf0", kestrowsmallsignf0, true},
    {"BritishFlag", BritishFlag, false},
    {"DutchFlag", DutchFlag, false},
    {"FrenchFlag", FrenchFlag, false},
    {"FRGFlag", FRGFlag, false},
};

// A 3 by 2 picture: pure white, red and almost-white on the top row.
const QPoint kWhite(0, 0);
const QPoint kRed(1, 0);
const QPoint kAlmostWhite(2, 0);

// The whole picture is filled blue (0, 0, 200), so the bottom row and anything not set below stay
// blue. Format_RGB32 has no alpha, so any transparency seen after loading was added by the loader.
QImage samplePicture()
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(QColor(0, 0, 200));
    image.setPixel(kWhite, qRgb(255, 255, 255));
    image.setPixel(kRed, qRgb(220, 0, 0));
    image.setPixel(kAlmostWhite, qRgb(254, 254, 254));
    return image;
}

// Converting to ARGB32 lets qAlpha read a real alpha byte; a pixmap without an alpha channel gives
// 255 everywhere.
QImage pixels(const QPixmap *pixmap)
{
    return pixmap->toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// Without this, QTest::addColumn<Accessor> and QFETCH could not carry the function-pointer type
// through the test data.
Q_DECLARE_METATYPE(Accessor)

class TestPictures : public QObject {
    Q_OBJECT

private:
    // Replaced by init for every test function or data row, and reset by cleanup, which deletes
    // the folder and its files.
    std::unique_ptr<QTemporaryDir> folder;

    // The accessor under test is expected to look for exactly this file, its name plus ".png"
    // inside the resource folder.
    QString pathOf(const QString &name) const { return folder->filePath(name + QStringLiteral(".png")); }
    // Writes the 3 by 2 sample picture under the accessor's name so the next accessor call can
    // find it.
    void addPicture(const QString &name) const { QVERIFY(samplePicture().save(pathOf(name), "PNG")); }
    void addAllAccessorRows() const
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Accessor>("accessor");
        QTest::addColumn<bool>("whiteTransparent");
        for (const Entry &e : kPictures)
            QTest::newRow(e.name) << QString::fromLatin1(e.name) << e.accessor << e.whiteTransparent;
    }

private slots:
    // Forgetting the cache first keeps a pixmap loaded by an earlier row from hiding whether this
    // row's file is read.
    void init()
    {
        ForgetPicturesForTesting();
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
        framework::SetResourceFolder(folder->path());
    }

    // The resource folder is cleared before the temporary folder is deleted, so no lookup points
    // at a removed folder.
    void cleanup()
    {
        framework::SetResourceFolder({});
        ForgetPicturesForTesting();
        folder.reset();
    }

    void loadedOnceAndKept_data() { addAllAccessorRows(); }
    void loadedOnceAndKept()
    {
        QFETCH(QString, name);
        QFETCH(Accessor, accessor);
        addPicture(name);

        // Two calls must yield the same pointer and exactly one file read: the second call is
        // served from the cache.
        const int readsBefore = framework::PictureFilesRead();
        const QPixmap *first = accessor();
        QVERIFY(first);
        QCOMPARE(first->size(), QSize(3, 2));
        QCOMPARE(accessor(), first);
        QCOMPARE(framework::PictureFilesRead() - readsBefore, 1);

        // Once loaded the picture stays, even when its file goes away.
        QVERIFY(QFile::remove(pathOf(name)));
        // After the file is deleted the same pointer still comes back and the read count stays at
        // 1.
        QCOMPARE(accessor(), first);
        QCOMPARE(framework::PictureFilesRead() - readsBefore, 1);
    }

    // Only the accessor whose file is there loads; the others still return nullptr.
    void picturesAreSeparate()
    {
        // Only DutchFlag's file exists, so every other accessor must still return nullptr, and the
        // two flags must not share a pointer.
        addPicture(QStringLiteral("DutchFlag"));
        QVERIFY(DutchFlag());
        for (const Entry &e : kPictures) {
            if (qstrcmp(e.name, "DutchFlag") != 0)
                QVERIFY2(!e.accessor(), e.name);
        }
        QVERIFY(DutchFlag() != FrenchFlag());
    }

    void failedLoadIsRetried_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Accessor>("accessor");
        // Each accessor gets an "absent" row with no file at all. There are also two rows with a
        // file that fails to decode.
        QTest::addColumn<QByteArray>("badContent"); // empty: no file at all
        for (const Entry &e : kPictures)
            QTest::newRow(QByteArray(e.name).append(" absent").constData())
                << QString::fromLatin1(e.name) << e.accessor << QByteArray();
        QTest::newRow("kestrowicon85 not a picture")
            << QStringLiteral("kestrowicon85") << Accessor(kestrowicon85) << QByteArray("not a picture\n");
        QTest::newRow("FRGFlag truncated")
            << QStringLiteral("FRGFlag") << Accessor(FRGFlag) << QByteArray("\x89PNG\r\n\x1a\n", 8);
    }
    void failedLoadIsRetried()
    {
        QFETCH(QString, name);
        QFETCH(Accessor, accessor);
        QFETCH(QByteArray, badContent);

        // A missing file costs no reads, so the expected delta is 0. A bad file is read by each of
        // the three calls, so the delta is 3.
        if (!badContent.isEmpty()) {
            QFile bad(pathOf(name));
            QVERIFY(bad.open(QIODevice::WriteOnly));
            bad.write(badContent);
        }
        const int readsBefore = framework::PictureFilesRead();
        QVERIFY(!accessor());
        QVERIFY(!accessor());
        QVERIFY(!accessor());
        // An unreadable file is read again by every call.
        QCOMPARE(framework::PictureFilesRead() - readsBefore, badContent.isEmpty() ? 0 : 3);

        // The good file then appears, and the accessor must load it, which shows that the earlier
        // failure was not cached.
        if (!badContent.isEmpty())
            QVERIFY(QFile::remove(pathOf(name)));
        addPicture(name);
        const QPixmap *loaded = accessor();
        QVERIFY(loaded);
        QCOMPARE(loaded->size(), QSize(3, 2));
        QCOMPARE(accessor(), loaded);
    }

    void whiteTransparency_data() { addAllAccessorRows(); }
    void whiteTransparency()
    {
        QFETCH(QString, name);
        QFETCH(Accessor, accessor);
        QFETCH(bool, whiteTransparent);
        addPicture(name);

        const QPixmap *pixmap = accessor();
        QVERIFY(pixmap);
        // Signs and the icon gain an alpha channel; flags must not have one.
        QCOMPARE(pixmap->hasAlphaChannel(), whiteTransparent);
        const QImage image = pixels(pixmap);
        // The pure white pixel at (0, 0) has alpha 0 for the signs and 255 for the flags.
        QCOMPARE(qAlpha(image.pixel(kWhite)), whiteTransparent ? 0 : 255);
        // Only pure white goes: colours and almost-white details stay as drawn.
        QCOMPARE(image.pixel(kRed), qRgba(220, 0, 0, 255));
        QCOMPARE(image.pixel(kAlmostWhite), qRgba(254, 254, 254, 255));
    }

    // Where the program looks for its pictures, from the folder its
    // executable is in: the build tree keeps them beside it, an installation
    // under <prefix>/share. Folders are made under a temporary folder.
    void resourceFolderFromExecutable_data()
    {
        // Paths in every column are relative to the temporary folder.
        QTest::addColumn<QString>("exeDir");
        QTest::addColumn<QStringList>("folders"); // made before asking
        QTest::addColumn<QStringList>("files");   // plain files made before asking
        QTest::addColumn<QString>("expected");
        const QStringList none;
        QTest::newRow("build tree") << QStringLiteral("build") << QStringList{QStringLiteral("build/resources")} << none
                                    << QStringLiteral("build/resources");
        QTest::newRow("installed") << QStringLiteral("usr/bin")
                                   << QStringList{QStringLiteral("usr/bin"), QStringLiteral("usr/share/kestrow/resources")}
                                   << none << QStringLiteral("usr/share/kestrow/resources");
        QTest::newRow("installed, other prefix")
            << QStringLiteral("opt/k/bin") << QStringList{QStringLiteral("opt/k/bin"), QStringLiteral("opt/k/share/kestrow/resources")}
            << none << QStringLiteral("opt/k/share/kestrow/resources");
        QTest::newRow("both: beside wins")
            << QStringLiteral("usr/bin")
            << QStringList{QStringLiteral("usr/bin/resources"), QStringLiteral("usr/share/kestrow/resources")} << none
            << QStringLiteral("usr/bin/resources");
        // A plain file called resources beside the executable does not count; it must be a
        // directory to win.
        QTest::newRow("a file named resources beside")
            << QStringLiteral("usr/bin") << QStringList{QStringLiteral("usr/bin"), QStringLiteral("usr/share/kestrow/resources")}
            << QStringList{QStringLiteral("usr/bin/resources")} << QStringLiteral("usr/share/kestrow/resources");
        // When neither folder exists, the installed path is still returned, even though it is not
        // there.
        QTest::newRow("neither: the installed folder")
            << QStringLiteral("usr/bin") << QStringList{QStringLiteral("usr/bin")} << none
            << QStringLiteral("usr/share/kestrow/resources");
    }
    void resourceFolderFromExecutable()
    {
        QFETCH(QString, exeDir);
        QFETCH(QStringList, folders);
        QFETCH(QStringList, files);
        QFETCH(QString, expected);
        const QDir root(folder->path());
        for (const QString &f : folders)
            QVERIFY2(root.mkpath(f), qPrintable(f));
        for (const QString &f : files) {
            QFile file(root.filePath(f));
            QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(f));
        }

        // The result must match root.filePath(expected) as a string, so ResourceFolderFor has to
        // return the same form of path.
        QCOMPARE(framework::ResourceFolderFor(root.filePath(exeDir)), root.filePath(expected));
        // The same with a trailing slash on the executable's folder.
        QCOMPARE(framework::ResourceFolderFor(root.filePath(exeDir) + QLatin1Char('/')), root.filePath(expected));
    }

    // The program's own picture files, from the source tree.
    void ownPicturesLoad_data() { addAllAccessorRows(); }
    void ownPicturesLoad()
    {
        QFETCH(QString, name);
        QFETCH(Accessor, accessor);
        QFETCH(bool, whiteTransparent);

        // QFINDTESTDATA resolves the path against the test's source or build locations and gives
        // an empty string when nothing is found.
        const QString file = QFINDTESTDATA(QStringLiteral("../../resources/%1.png").arg(name));
        QVERIFY2(!file.isEmpty(), qPrintable(name));
        // This overrides the temporary folder set by init, so the accessor reads the program's
        // real picture.
        framework::SetResourceFolder(QFileInfo(file).absolutePath());

        const QPixmap *pixmap = accessor();
        QVERIFY(pixmap);
        const QSize size = pixmap->size();
        // The icon must be exactly 85 by 85. Signs must fit a 38 by 38 button and be at least 24
        // wide. Flags must fit 32 by 20 and be at least 16 wide.
        if (name == QLatin1String("kestrowicon85"))
            QCOMPARE(size, QSize(85, 85));
        else if (whiteTransparent) // a sign on a 38 by 38 bevel button
            QVERIFY2(size.width() <= 38 && size.height() <= 38 && size.width() >= 24, qPrintable(name));
        else // a menu item's icon
            QVERIFY2(size.width() <= 32 && size.height() <= 20 && size.width() >= 16, qPrintable(name));

        // The icon and signs are drawn on white, which goes; their middle stays.
        // The flags keep every pixel, white ones included.
        const QImage image = pixels(pixmap);
        // The middle pixel is opaque for every picture. White-drawn pictures must also have
        // transparent top-left and bottom-right corners, while flags are checked pixel by pixel
        // for full opacity.
        QCOMPARE(qAlpha(image.pixel(size.width() / 2, size.height() / 2)), 255);
        if (whiteTransparent) {
            QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
            QCOMPARE(qAlpha(image.pixel(size.width() - 1, size.height() - 1)), 0);
        } else {
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    QCOMPARE(qAlpha(image.pixel(x, y)), 255);
        }
    }
};

KESTROW_TEST_MAIN(TestPictures)
#include "tst_pictures.moc"

// Convert: real images read and written through Qt's image plugins.
#include "DropTestUtil.h"
#include "ImageConvert.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace DropTest;

namespace {
// Gives the same pixels for the same arguments. QImage leaves new pixels uninitialised, so the
// fill is needed. The blue run over half the top row keeps the opaque picture from being one flat
// colour.
QImage sample(int w, int h, bool transparent = false)
{
    QImage image(w, h, QImage::Format_ARGB32);
    // The transparent pixels are black beneath their zero alpha. A conversion that merely dropped
    // the alpha channel would come out black, which is what transparencyOnWhite() looks for.
    image.fill(transparent ? QColor(0, 0, 0, 0) : QColor(200, 40, 40));
    if (!transparent) {
        for (int x = 0; x < w / 2; ++x)
            image.setPixelColor(x, 0, Qt::blue);
    }
    return image;
}

// The format is passed explicitly, so the suffix of the path has no say in what is written;
// formats() uses this to put PNG data into a file called .gif. Quality -1 leaves the choice to the
// plugin. Returns false if the write fails.
bool save(const QImage &image, const QString &path, const char *format, int quality = -1)
{
    QImageWriter w(path, format);
    w.setQuality(quality);
    return w.write(image);
}

// JPEG bytes with an EXIF block saying "rotate 90° clockwise to view".
QByteArray jpegWithOrientation6(const QImage &image)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "jpeg").write(image);
    // 8 bytes of header, 2 of entry count, 12 for the one entry and 4 for the end mark: 26 bytes
    // in all. The value 6 stands in the first two bytes of its four-byte field, as big-endian
    // SHORT values do.
    const QByteArray tiff = QByteArray::fromHex("4d4d002a00000008" // big-endian TIFF header, IFD at 8
                                                "0001" // one entry
                                                "011200030000000100060000" // Orientation, SHORT, 1, value 6
                                                "00000000"); // no next IFD
    // The two zero bytes are added separately because a plain string literal would end at the
    // first of them.
    const QByteArray payload = QByteArray("Exif", 4) + QByteArray(2, '\0') + tiff;
    QByteArray segment = QByteArray::fromHex("ffe1");
    // A JPEG segment length counts its own two bytes but not the marker before it. Here the
    // payload is 4 + 2 + 26 = 32 bytes, so the length is 34 and is stored as 00 22, high byte
    // first.
    const int length = int(payload.size()) + 2;
    segment.append(char(length >> 8)).append(char(length & 0xff)).append(payload);
    // The first two bytes are the start-of-image marker, which has to stay in front. The EXIF
    // segment goes right behind it, ahead of everything the encoder wrote.
    return jpeg.left(2) + segment + jpeg.mid(2);
}
} // namespace

class TestImageConvert : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Declared after m_dir, so it is destroyed first and the folder outlives the service that
    // works in it.
    std::unique_ptr<DropActionsService> m_service;

    QString path(const QString &rel) const { return m_dir->filePath(rel); }

private Q_SLOTS:
    // Runs before every test and every data row, so each starts in an empty folder with default
    // settings. The rows "JPEG" and "jpg" both expect photo.jpg; in a shared folder the second
    // would find that name taken.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_service = std::make_unique<DropActionsService>(nullptr, m_dir->path(), DropActionBackends{});
    }

    // The service goes here, while its folder still exists; the folder itself is replaced by the
    // next init().
    void cleanup() { m_service.reset(); }

    // The setting is matched whatever its case, and both JPEG spellings lead to the suffix .jpg. A
    // format that is not offered for output, here gif, falls back to PNG instead of failing.
    void formats_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("readAs");
        QTest::addColumn<QString>("status");
        QTest::newRow("JPEG") << "JPEG"
                              << "photo.jpg" << QByteArray("jpeg") << "Converted 1 image(s) to .jpg";
        QTest::newRow("jpg") << "jpg"
                             << "photo.jpg" << QByteArray("jpeg") << "Converted 1 image(s) to .jpg";
        QTest::newRow("tiff") << "tiff"
                              << "photo.tiff" << QByteArray("tiff") << "Converted 1 image(s) to .tiff";
        QTest::newRow("bmp") << "bmp"
                             << "photo.bmp" << QByteArray("bmp") << "Converted 1 image(s) to .bmp";
        QTest::newRow("gif gives PNG") << "gif"
                                       << "photo.png" << QByteArray("png") << "Converted 1 image(s) to .png";
    }

    void formats()
    {
        QFETCH(QString, setting);
        QFETCH(QString, file);
        QFETCH(QByteArray, readAs);
        QFETCH(QString, status);
        QVERIFY(save(sample(40, 30), path(QStringLiteral("photo.gif")), "png")); // content decides, not the name
        m_service->settings()->setImageConvertFormat(setting);
        QCOMPARE(perform(*m_service, DropActionID::ImageConvert, {path(QStringLiteral("photo.gif"))}), status);
        QImageReader reader(path(file));
        // The reader must ignore the suffix, or a PNG wrongly written as photo.jpg could be taken
        // at its name's word.
        reader.setDecideFormatFromContent(true);
        QCOMPARE(reader.format(), readAs);
        QCOMPARE(reader.size(), QSize(40, 30));
    }

    // The PNG in between is lossless, so the converter encodes the same pixels as the reference.
    // With one encoder and one quality the files match byte for byte; another quality would change
    // the bytes.
    void jpegQualityIs90()
    {
        const QImage image = sample(64, 64);
        QVERIFY(save(image, path(QStringLiteral("a.png")), "png"));
        QVERIFY(save(image, path(QStringLiteral("ref-90.jpg")), "jpeg", 90));
        m_service->settings()->setImageConvertFormat(QStringLiteral("jpg"));
        QCOMPARE(perform(*m_service, DropActionID::ImageConvert, {path(QStringLiteral("a.png"))}),
                 QStringLiteral("Converted 1 image(s) to .jpg"));
        QCOMPARE(readFile(path(QStringLiteral("a.jpg"))), readFile(path(QStringLiteral("ref-90.jpg"))));
    }

    // No format is set, so the default, PNG, applies and the natural target is the source itself.
    // The result must move to a free name, "a 1.png". The text file is passed over without
    // spoiling the status.
    void sourceNeverOverwritten()
    {
        QVERIFY(save(sample(8, 8), path(QStringLiteral("a.png")), "png"));
        QVERIFY(writeFile(path(QStringLiteral("notes.txt")), "text"));
        const QByteArray before = readFile(path(QStringLiteral("a.png")));
        QCOMPARE(perform(*m_service, DropActionID::ImageConvert,
                         {path(QStringLiteral("a.png")), path(QStringLiteral("notes.txt"))}),
                 QStringLiteral("Converted 1 image(s) to .png"));
        QCOMPARE(readFile(path(QStringLiteral("a.png"))), before);
        // The complete listing is compared, so a second output or a leftover would fail as well.
        QCOMPARE(entries(m_dir->path()),
                 (QStringList{QStringLiteral("a 1.png"), QStringLiteral("a.png"), QStringLiteral("notes.txt")}));
    }

    void transparencyOnWhite_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("file");
        QTest::newRow("jpg") << "jpg"
                             << "clear.jpg";
        QTest::newRow("bmp") << "bmp"
                             << "clear.bmp";
    }

    void transparencyOnWhite()
    {
        QFETCH(QString, setting);
        QFETCH(QString, file);
        QVERIFY(save(sample(16, 16, true), path(QStringLiteral("clear.png")), "png"));
        m_service->settings()->setImageConvertFormat(setting);
        // The setting doubles as the expected suffix, which works for rows whose setting is spelt
        // like the suffix; "JPEG" would not fit here.
        QCOMPARE(perform(*m_service, DropActionID::ImageConvert, {path(QStringLiteral("clear.png"))}),
                 QStringLiteral("Converted 1 image(s) to .") + setting);
        // A pixel from the middle of the 16 × 16 image. The limit of 240 rather than exactly 255
        // leaves room for JPEG loss.
        const QColor c = QImage(path(file)).pixelColor(8, 8);
        QVERIFY2(c.red() > 240 && c.green() > 240 && c.blue() > 240, qPrintable(c.name()));
    }

    void exifOrientationApplied()
    {
        QVERIFY(writeFile(path(QStringLiteral("turned.jpg")), jpegWithOrientation6(sample(40, 20))));
        QCOMPARE(perform(*m_service, DropActionID::ImageConvert, {path(QStringLiteral("turned.jpg"))}),
                 QStringLiteral("Converted 1 image(s) to .png"));
        // The 40 × 20 picture must come out as 20 × 40: the turn has to be made in the pixels.
        QCOMPARE(QImage(path(QStringLiteral("turned.png"))).size(), QSize(20, 40));
    }

    // Two kinds of failure: a file that does not count as an image gives the general message,
    // while one that is tried and cannot be read is named. The reason after the name is left open,
    // and neither case may leave an output behind.
    void nothingConvertedIsAFailure()
    {
        QVERIFY(writeFile(path(QStringLiteral("notes.txt")), "text"));
        QVERIFY(writeFile(path(QStringLiteral("broken.png")), "not a png"));
        QCOMPARE(perform(*m_service, DropActionID::ImageConvert, {path(QStringLiteral("notes.txt"))}),
                 QStringLiteral("Convert failed: no image to convert"));
        const QString status = perform(*m_service, DropActionID::ImageConvert, {path(QStringLiteral("broken.png"))});
        QVERIFY2(status.startsWith(QStringLiteral("Convert failed: broken.png: ")), qPrintable(status));
        QCOMPARE(entries(m_dir->path()), (QStringList{QStringLiteral("broken.png"), QStringLiteral("notes.txt")}));
    }

    void specialFilesNamedLikeImagesAreRefused()
    {
        // Opening a FIFO for reading would wait for a writer for ever.
        const QString fifo = path(QStringLiteral("photo.png"));
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(perform(*m_service, DropActionID::ImageConvert, {fifo}, 5000),
                 QStringLiteral("Convert failed: photo.png: not a regular file"));
        QVERIFY(save(sample(4, 4), path(QStringLiteral("real.bmp")), "bmp"));
        // Refused entries do not stop a batch: the one real image is still converted, and the
        // status counts that one alone.
        QCOMPARE(perform(*m_service, DropActionID::ImageConvert,
                         {fifo, QStringLiteral("/dev/zero"), path(QStringLiteral("real.bmp"))}, 5000),
                 QStringLiteral("Converted 1 image(s) to .png"));
        // The clock has run since before the first conversion, so both calls together have to fit
        // into 5 s.
        QVERIFY(timer.elapsed() < 5000);
        QCOMPARE(entries(m_dir->path()),
                 (QStringList{QStringLiteral("photo.png"), QStringLiteral("real.bmp"), QStringLiteral("real.png")}));
    }

    // At four bytes a pixel, 5600 × 5600 comes to 125,440,000 bytes, just below that limit. A
    // larger side could make the reader refuse the image at once, and there would be no work to
    // interrupt.
    void quittingStopsALargeImage()
    {
        // 31 megapixels of one colour, under the reader's 128 MB limit: a
        // small file, a second of work.
        QImage big(5600, 5600, QImage::Format_RGB32);
        big.fill(QColor(200, 40, 40));
        QImageWriter writer(path(QStringLiteral("big.png")), "png");
        writer.setCompression(1);
        QVERIFY(writer.write(big));
        // Frees the test's own copy of the pixels before the service decodes another of the same
        // size.
        big = QImage();
        // The service's own perform() returns while the work goes on, unlike the helper perform(),
        // which hands back the final status.
        m_service->perform(DropActionID::ImageConvert, urls({path(QStringLiteral("big.png"))}));
        // Into the decoder, well before it can finish: once the image is
        // read, its write is let run to the end.
        QTest::qWait(50);
        QElapsedTimer timer;
        timer.start();
        m_service.reset();
        // Quitting must end within 2 s, even on a loaded machine.
        QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(entries(m_dir->path()), QStringList{QStringLiteral("big.png")});
    }

    // Here the work is many middling images, so stopping has to take effect from one file to the
    // next. The sources lie in a folder of their own, which lets the test count outputs by its
    // listing.
    void quittingStopsABatchBetweenFiles()
    {
        QVERIFY(QDir().mkpath(path(QStringLiteral("in"))));
        QVERIFY(save(sample(1500, 1500), path(QStringLiteral("in/0.bmp")), "bmp"));
        QStringList batch{path(QStringLiteral("in/0.bmp"))};
        for (int i = 1; i < 40; ++i) {
            batch.append(path(QStringLiteral("in/%1.bmp").arg(i)));
            // The new path has already been appended, so last() is the target and first() the one
            // encoded original.
            QVERIFY(QFile::copy(batch.first(), batch.last()));
        }
        m_service->perform(DropActionID::ImageConvert, urls(batch));
        // The folder starts with 40 sources, so a 41st entry shows that output has begun. Quitting
        // earlier would not test a batch under way.
        QTRY_VERIFY(entries(path(QStringLiteral("in"))).size() > 40);
        QElapsedTimer timer;
        timer.start();
        m_service.reset();
        QVERIFY2(timer.elapsed() < 1500, qPrintable(QString::number(timer.elapsed())));
        // Some written, not all, and no hidden half-written file.
        const QStringList names = entries(path(QStringLiteral("in")));
        QVERIFY(names.filter(QStringLiteral(".png")).size() < 40);
        QCOMPARE(names.filter(QRegularExpression(QStringLiteral("^\\."))), QStringList{});
    }
};

QTEST_MAIN(TestImageConvert)
#include "tst_imageconvert.moc"

#include "capture/JpegEncoder.h"
#include "common/AppError.h"
#include "support/JpegDecode.h"

#include <QtTest>

namespace {

DecodedJpeg Decode(const JpegEncoder& enc) {
    return DecodeJpeg(enc.Data(), enc.Size());
}

QByteArray Bytes(const JpegEncoder& enc) {
    return QByteArray(reinterpret_cast<const char*>(enc.Data()), qsizetype(enc.Size()));
}

// Flat 16 x 16 tiles in four colours whose channels all differ, so a swap of
// red and blue or a shifted row shows at once.
QRgb TileColour(int x, int y) {
    static const QRgb colours[4] = {qRgb(220, 30, 40), qRgb(30, 200, 60), qRgb(40, 50, 230),
                                    qRgb(250, 240, 120)};
    return colours[((x / 16) + 2 * (y / 16)) % 4];
}

QImage Tiles(int w, int h, QImage::Format format = QImage::Format_RGB32) {
    QImage img(w, h, format);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, TileColour(x, y));
    return img;
}

// Noise that compresses badly, so the output outgrows any first guess.
QImage Noise(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    quint32 state = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            state = state * 1664525u + 1013904223u;
            img.setPixel(x, y, 0xff000000u | (state >> 8));
        }
    return img;
}

} // namespace

class TestJpegEncoder : public QObject {
    Q_OBJECT

private slots:
    void baselineJfifInColour_data();
    void baselineJfifInColour();
    void largeOutputIsComplete();
    void layoutAndAlphaDoNotMatter();
    void qualityChangesSize();
    void qualityIsClamped();
    void bufferReused();
    void smallOutputLeavesBufferUnused();
    void errorsAreRaisedAndRecovered();
};

void TestJpegEncoder::baselineJfifInColour_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("quality");
    QTest::newRow("1x1") << QSize(1, 1) << 90;
    QTest::newRow("odd size") << QSize(67, 35) << 90;
    QTest::newRow("screen-like") << QSize(640, 480) << 75;
    QTest::newRow("lowest quality") << QSize(64, 64) << 1;
}

void TestJpegEncoder::baselineJfifInColour() {
    QFETCH(QSize, size);
    QFETCH(int, quality);
    const QImage src = Tiles(size.width(), size.height());
    JpegEncoder enc;
    enc.Compress(src, quality);

    QVERIFY(enc.Size() > 4);
    QCOMPARE(enc.Data()[0], 0xFF);
    QCOMPARE(enc.Data()[1], 0xD8);
    QCOMPARE(enc.Data()[enc.Size() - 2], 0xFF);
    QCOMPARE(enc.Data()[enc.Size() - 1], 0xD9);

    const DecodedJpeg d = Decode(enc);
    QVERIFY(d.ok);
    QCOMPARE(d.components, 3);
    QCOMPARE(d.space, JCS_YCbCr);
    QVERIFY(!d.progressive);
    QVERIFY(d.jfif);
    QCOMPARE(d.warnings, 0L);
    QCOMPARE(d.image.size(), size);

    // Tile centres come back close to their colour (quality 1 only roughly).
    const int tolerance = quality >= 50 ? 12 : 60;
    for (int y = 8; y < size.height(); y += 16)
        for (int x = 8; x < size.width(); x += 16) {
            const QRgb want = TileColour(x, y);
            const QRgb got = d.image.pixel(x, y);
            QVERIFY2(qAbs(qRed(got) - qRed(want)) <= tolerance &&
                         qAbs(qGreen(got) - qGreen(want)) <= tolerance &&
                         qAbs(qBlue(got) - qBlue(want)) <= tolerance,
                     qPrintable(QStringLiteral("(%1,%2): %3 for %4")
                                    .arg(x)
                                    .arg(y)
                                    .arg(got, 8, 16)
                                    .arg(want, 8, 16)));
        }
}

void TestJpegEncoder::largeOutputIsComplete() {
    JpegEncoder enc;
    enc.Compress(Noise(512, 512), 100);
    QVERIFY(enc.Size() > 512 * 512); // well past the first buffer
    const DecodedJpeg d = Decode(enc);
    QVERIFY(d.ok);
    QCOMPARE(d.warnings, 0L);
    QCOMPARE(d.image.size(), QSize(512, 512));
}

void TestJpegEncoder::layoutAndAlphaDoNotMatter() {
    const int w = 37, h = 21;
    const QImage plain = Tiles(w, h);
    JpegEncoder enc;
    enc.Compress(plain, 85);
    const QByteArray expected = Bytes(enc);

    // Rows with padding at their ends, in memory the encoder does not own.
    const int stride = w * 4 + 20;
    std::vector<uchar> memory(std::size_t(stride) * h, 0xEE);
    QImage padded(memory.data(), w, h, stride, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        memcpy(padded.scanLine(y), plain.constScanLine(y), std::size_t(w) * 4);
    enc.Compress(padded, 85);
    QCOMPARE(Bytes(enc), expected);

    // The fourth byte of a pixel is ignored, whatever it holds.
    QImage transparent = plain.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        auto* px = reinterpret_cast<QRgb*>(transparent.scanLine(y));
        for (int x = 0; x < w; ++x)
            px[x] &= 0x00FFFFFFu;
    }
    enc.Compress(transparent, 85);
    QCOMPARE(Bytes(enc), expected);

    // Another format is converted first and gives the same picture.
    enc.Compress(plain.convertToFormat(QImage::Format_RGB888), 85);
    QCOMPARE(Bytes(enc), expected);
}

void TestJpegEncoder::qualityChangesSize() {
    const QImage src = Noise(128, 128);
    JpegEncoder enc;
    std::size_t previous = 0;
    for (const int q : {10, 50, 95}) {
        enc.Compress(src, q);
        QVERIFY2(enc.Size() > previous, qPrintable(QString::number(q)));
        previous = enc.Size();
    }
}

void TestJpegEncoder::qualityIsClamped() {
    const QImage src = Tiles(48, 48);
    JpegEncoder enc;
    enc.Compress(src, 1);
    const QByteArray one = Bytes(enc);
    enc.Compress(src, 0);
    QCOMPARE(Bytes(enc), one);
    enc.Compress(src, 100);
    const QByteArray hundred = Bytes(enc);
    QVERIFY(hundred != one);
    enc.Compress(src, 250);
    QCOMPARE(Bytes(enc), hundred);
}

void TestJpegEncoder::bufferReused() {
    // Once the buffer has grown to fit a shot, further shots of that size
    // write into the same memory and give the same bytes.
    const QImage big = Noise(300, 200);
    JpegEncoder enc;
    enc.Compress(big, 100);
    const unsigned char* buffer = enc.Data();
    const QByteArray first = Bytes(enc);
    enc.Compress(Tiles(30, 20), 50);
    QCOMPARE(enc.Data(), buffer);
    for (int i = 0; i < 3; ++i) {
        enc.Compress(big, 100);
        QCOMPARE(enc.Data(), buffer);
        QCOMPARE(Bytes(enc), first);
    }
}

// Resident anonymous memory of this process, in KiB.
long RssAnonKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("RssAnon:"))
            return line.mid(8).trimmed().split(' ').value(0).toLong();
    return -1;
}

void TestJpegEncoder::smallOutputLeavesBufferUnused() {
    // The output buffer is sized for a large picture before the first shot;
    // a picture that compresses well must not make all of it resident.
    QImage flat(4000, 3000, QImage::Format_RGB32);
    flat.fill(qRgb(90, 120, 150));
    const long before = RssAnonKb();
    QVERIFY(before > 0);
    JpegEncoder enc;
    enc.Compress(flat, 75);
    enc.Compress(flat, 75);
    QVERIFY(enc.Size() < 512 * 1024);
    QVERIFY(Decode(enc).ok);
    const long grown = RssAnonKb() - before;
    QVERIFY2(grown < 2048, qPrintable(QStringLiteral("grew by %1 KiB").arg(grown)));
}

void TestJpegEncoder::errorsAreRaisedAndRecovered() {
    JpegEncoder enc;
    QVERIFY_THROWS_EXCEPTION(AppError, enc.Compress(QImage(), 75));
    QCOMPARE(enc.Size(), std::size_t(0));

    // libjpeg refuses a picture wider than 65500 pixels; the process must
    // survive that and the encoder stay usable.
    const QImage tooWide(70000, 1, QImage::Format_RGB32);
    try {
        enc.Compress(tooWide, 75);
        QFAIL("no error");
    } catch (const AppError& e) {
        QVERIFY2(e.message().contains(QLatin1String("65500")), qPrintable(e.message()));
    }
    QCOMPARE(enc.Size(), std::size_t(0));

    const QImage src = Tiles(40, 40);
    enc.Compress(src, 80);
    JpegEncoder fresh;
    fresh.Compress(src, 80);
    QCOMPARE(Bytes(enc), Bytes(fresh));
}

QTEST_GUILESS_MAIN(TestJpegEncoder)
#include "tst_jpegencoder.moc"

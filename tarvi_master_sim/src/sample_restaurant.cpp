/*
 * Supplies a restaurant document and product pictures, each either built in or read from disk.
 * Both document loaders end in one parse helper, so a caller gets a JSON object or a
 * std::runtime_error, and nothing in between. The PNG writer assembles its bytes itself from Qt's
 * zlib compression, a CRC-32 and a chunk framer, so the sample pictures need no image files.
 * Reading a media folder is more forgiving: a file that cannot be opened is left out and no error
 * is raised.
 */
#include "sample_restaurant.h"

#include "json/lenient.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <array>

#include <stdexcept>

namespace bj = boost::json;

namespace {

bj::object parseDocument(const QByteArray& bytes, const QString& origin)
{
    const auto value = tarvi::json::parseJson(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    if (!value || !value->is_object())
        throw std::runtime_error(QStringLiteral("%1 is not a JSON object").arg(origin).toStdString());
    return value->get_object();
}

quint32 crc32(const QByteArray& data)
{
    // Lookup table of the reflected CRC-32 that PNG uses, one entry per byte value, built on the
    // first call and kept.
    static const auto table = [] {
        std::array<quint32, 256> t {};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 c = 0xFFFFFFFFu;
    for (char b : data)
        c = table[(c ^ static_cast<unsigned char>(b)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

QByteArray chunk(const char* type, const QByteArray& data)
{
    // The length field counts the data alone, while the CRC covers the type and the data. IEND
    // therefore has length 0 but still carries a CRC over its four letters.
    QByteArray out(4, '\0');
    qToBigEndian(quint32(data.size()), out.data());
    const QByteArray typed = QByteArray(type) + data;
    out += typed;
    QByteArray crc(4, '\0');
    qToBigEndian(crc32(typed), crc.data());
    return out + crc;
}

} // namespace

QByteArray solidPng(int width, int height, quint32 rgb)
{
    // Width and height fill bytes 0 to 7. The last three bytes stay zero: deflate, the standard
    // filter set, no interlacing.
    QByteArray header(13, '\0');
    qToBigEndian(quint32(width), header.data());
    qToBigEndian(quint32(height), header.data() + 4);
    header[8] = 8; // bit depth
    header[9] = 2; // truecolour
    QByteArray raw;
    // One filter byte per row plus three per pixel: 64 x 48 gives 48 * (1 + 192) = 9264 bytes.
    raw.reserve(height * (1 + 3 * width));
    for (int y = 0; y < height; ++y) {
        raw.append('\0'); // no filter
        for (int x = 0; x < width; ++x) {
            raw.append(char((rgb >> 16) & 0xFF));
            raw.append(char((rgb >> 8) & 0xFF));
            raw.append(char(rgb & 0xFF));
        }
    }
    const QByteArray zlib = qCompress(raw).mid(4); // qCompress prefixes the length to a zlib stream
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", zlib) + chunk("IEND", {});
}

bj::object sampleRestaurant()
{
    QFile file(QStringLiteral(":/tarvi_master_sim/sample_restaurant.json"));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("the built-in sample restaurant is missing from the resources");
    return parseDocument(file.readAll(), QStringLiteral("the built-in sample restaurant"));
}

bj::object restaurantFromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()).toStdString());
    return parseDocument(file.readAll(), path);
}

QList<MediaFile> sampleMedia()
{
    return {
        {QStringLiteral("plt-taj.png"), solidPng(64, 48, 0xC2410C), QStringLiteral("media/plt-taj.png")},
        {QStringLiteral("piz-mar.png"), solidPng(64, 48, 0xDC2626), QStringLiteral("media/piz-mar.png")},
        {QStringLiteral("des-cre.png"), solidPng(64, 48, 0xF59E0B), QStringLiteral("media/des-cre.png")},
    };
}

QList<MediaFile> mediaFromDirectory(const QString& path)
{
    QList<MediaFile> out;
    const QDir dir(path);
    // Sorted by name, so the list comes out in a stable order. A folder that does not exist yields
    // an empty list.
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Readable, QDir::Name)) {
        QFile file(info.absoluteFilePath());
        if (file.open(QIODevice::ReadOnly))
            out.append({info.fileName(), file.readAll(), QStringLiteral("media/") + info.fileName()});
    }
    return out;
}

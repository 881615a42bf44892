/*
 * Checks image files and keeps them in the database as one VXRSCAN row plus Base64 text split over
 * VXRSCAND rows, then reads them back. readImageFile limits the file size, tells the format from
 * the bytes, limits the pixel count and runs decodeImage once, so only images that decode reach
 * addImage. addImage and deleteImage do their writes inside one transaction that is committed
 * last. imageBytes joins the parts in PARTNO order and decodes them back to the original bytes.
 * listImages gives the rows a list shows, with the byte count turned into text by sizeText.
 */
#include "siblings/q32scan/images.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "q32015/dates.h"
#include "q32015/nextnum.h"
#include "q32015/text.h"

namespace sib::scan {

namespace {

// The formats a scanner or a phone writes and every workstation can read back.
std::optional<std::string> acceptedFormat(const QByteArray& readerFormat) {
  // Lowercased so that either spelling of a reader's format name matches. The two spellings of
  // JPEG and TIFF each map to one stored name, and any other format, GIF for one, is refused.
  const QByteArray f = readerFormat.toLower();
  if (f == "png") return "PNG";
  if (f == "jpeg" || f == "jpg") return "JPEG";
  if (f == "tiff" || f == "tif") return "TIFF";
  if (f == "bmp") return "BMP";
  return std::nullopt;
}

QByteArray asBytes(std::string_view s) {
  return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

std::string trimmed(std::string_view s) {
  return std::string(q32::trim(s));
}

}  // namespace

std::string sizeText(std::uintmax_t bytes) {
  char buf[32];
  if (bytes < 1024) {
    std::snprintf(buf, sizeof buf, "%ju bytes", bytes);
  } else if (bytes < 1024u * 1024u) {
    std::snprintf(buf, sizeof buf, "%.1f KB", static_cast<double>(bytes) / 1024.0);
  } else {
    std::snprintf(buf, sizeof buf, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
  }
  return buf;
}

std::optional<ImageFile> readImageFile(const std::filesystem::path& path, std::string& error) {
  const std::string name = path.filename().string();
  std::error_code ec;
  // False for a missing path or a folder; the error_code keeps the call from throwing.
  if (!std::filesystem::is_regular_file(path, ec)) {
    error = "The file " + path.string() + " cannot be read.";
    return std::nullopt;
  }
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) {
    error = "The file " + path.string() + " cannot be read.";
    return std::nullopt;
  }
  // Checked before any read, so an oversized file is never loaded into memory.
  if (size > kMaxFileBytes) {
    error = name + " cannot be added: it is larger than " + sizeText(kMaxFileBytes) + ".";
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  // The buffer is sized from file_size, and read must fill all of it; a file that shrank in the
  // meantime fails here.
  if (!in || !in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
    error = "The file " + path.string() + " cannot be read.";
    return std::nullopt;
  }
  const std::string notImage =
      name + " is not an image that can be added.\nImages must be PNG, JPEG, TIFF or BMP files.";
  // The format is told from the content, never from the name: a renamed file is found out.
  QByteArray data = asBytes(bytes);
  QBuffer buffer(&data);
  QImageReader reader(&buffer);
  reader.setDecideFormatFromContent(true);
  // An unrecognised content gives an empty format name, which is refused too.
  auto format = acceptedFormat(reader.format());
  if (!format) {
    error = notImage;
    return std::nullopt;
  }
  // Taken from the header without decoding. An invalid size skips this check, and decodeImage
  // checks again.
  const QSize dims = reader.size();
  // Multiplied as long long so a 50000 x 50000 header cannot overflow int. 7000 x 6000 =
  // 42,000,000 is refused.
  if (dims.isValid() && static_cast<long long>(dims.width()) * dims.height() > kMaxPixels) {
    error = name + " is " + std::to_string(dims.width()) + " x " + std::to_string(dims.height()) +
            " pixels, too large to be shown. Scan it at a lower resolution.";
    return std::nullopt;
  }
  // Decoded once here so that an image that cannot be shown is never stored.
  std::string why;
  auto pixels = decodeImage(bytes, why);
  if (!pixels) {
    error = notImage;
    return std::nullopt;
  }
  ImageFile file;
  file.name = name;
  file.bytes = std::move(bytes);
  file.format = *format;
  // From the decoded image after auto-transform, so a rotated photo stores the size it is shown
  // at, which can differ from the header's dims.
  file.width = pixels->width;
  file.height = pixels->height;
  return file;
}

std::optional<os::Image> decodeImage(std::string_view bytes, std::string& error) {
  QByteArray data = asBytes(bytes);
  QBuffer buffer(&data);
  QImageReader reader(&buffer);
  reader.setDecideFormatFromContent(true);
  // A photographed page is shown the way up the camera recorded.
  reader.setAutoTransform(true);
  // The same pixel limit as readImageFile, because stored bytes are decoded here without passing
  // through that check.
  const QSize dims = reader.size();
  if (dims.isValid() && static_cast<long long>(dims.width()) * dims.height() > kMaxPixels) {
    error = "the image is too large to be shown";
    return std::nullopt;
  }
  QImage decoded = reader.read();
  if (decoded.isNull()) {
    error = reader.errorString().toStdString();
    return std::nullopt;
  }
  // ARGB32 gives one 32-bit value a pixel; each scan line is copied into the flat row-major vector
  // at y * width.
  const QImage argb = decoded.convertToFormat(QImage::Format_ARGB32);
  os::Image image;
  image.width = argb.width();
  image.height = argb.height();
  image.pixels.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
  for (int y = 0; y < image.height; ++y) {
    const auto* line = reinterpret_cast<const std::uint32_t*>(argb.constScanLine(y));
    std::copy(line, line + image.width, image.pixels.begin() + static_cast<std::ptrdiff_t>(y) * image.width);
  }
  return image;
}

std::optional<std::vector<ImageRow>> listImages(q32::Database& db, std::string_view package,
                                                std::string_view type, std::string_view link,
                                                q32::Failure& failure) {
  q32::Sql sql = q32::Sql(
                     "SELECT RECNO,IMAGEFILE,IMGFORMAT,IMGPIXELS,IMGBYTES,ADDDATE,ADDUSER FROM VXRSCAN "
                     "WHERE PACKAGE = ? AND TYPE = ? AND LINK = ? ORDER BY RECNO")
                     .bind(std::string(package))
                     .bind(std::string(type))
                     .bind(std::string(link));
  auto st = db.prepare(sql.text(), failure);
  if (!st || !st->execute(sql.params(), failure)) return std::nullopt;
  std::vector<ImageRow> rows;
  while (st->next()) {
    ImageRow r;
    // RECNO arrives as text; atoll gives 0 for text that is not a number.
    r.recno = std::atoll(std::string(st->text(0)).c_str());
    r.file = trimmed(st->text(1));
    r.format = trimmed(st->text(2));
    r.pixels = trimmed(st->text(3));
    const std::string bytes = trimmed(st->text(4));
    // IMGBYTES is stored as text: empty stays empty, "12697" becomes "12.4 KB".
    r.bytes = bytes.empty() ? "" : sizeText(std::strtoull(bytes.c_str(), nullptr, 10));
    r.added = trimmed(st->text(5));
    r.user = trimmed(st->text(6));
    rows.push_back(std::move(r));
  }
  return rows;
}

std::optional<long long> addImage(q32::Database& db, std::string_view package, std::string_view type,
                                  std::string_view link, const ImageFile& image, std::string_view user,
                                  q32::Failure& failure) {
  const QByteArray encoded = asBytes(image.bytes).toBase64();
  const std::size_t total = static_cast<std::size_t>(encoded.size());
  // 100,000 bytes give 133,336 Base64 characters, so (133336 + 59999) / 60000 = 3 parts: 60000,
  // 60000 and 13336. An empty file still gets one part.
  const long long parts =
      static_cast<long long>(std::max<std::size_t>(1, (total + kPartChars - 1) / kPartChars));
  q32::Transaction t(db);
  if (!t.ok()) {
    failure = t.failure();
    return std::nullopt;
  }
  // Each return before commit leaves the transaction uncommitted. The second call reserves parts
  // consecutive numbers, so part i takes firstPart + i.
  const long long recno = q32::nextNumber(db, "VXRSCAN", 1, 10, failure);
  if (recno < 0) return std::nullopt;
  const long long firstPart = q32::nextNumber(db, "VXRSCAND", parts, 100, failure);
  if (firstPart < 0) return std::nullopt;
  // IMAGEFILE holds 254 characters: a longer name keeps its end, where the extension is.
  std::string file = image.name;
  // A 300-character name keeps its last 254 characters.
  if (file.size() > 254) file = file.substr(file.size() - 254);
  const std::string pixels = std::to_string(image.width) + " x " + std::to_string(image.height);
  // IMGBYTES records the file's own size, not the Base64 length.
  if (!db.run(
          q32::Sql("INSERT INTO VXRSCAN (PACKAGE,TYPE,LINK,IMAGEFILE,IMGFORMAT,IMGPIXELS,IMGBYTES,ADDDATE,"
                   "ADDUSER,RECNO) VALUES (?,?,?,?,?,?,?,?,?,?)")
              .bind(std::string(package))
              .bind(std::string(type))
              .bind(std::string(link))
              .bind(file)
              .bind(image.format)
              .bind(pixels)
              .bind(std::to_string(image.bytes.size()))
              .bindDate(q32::Date::today().mdy())
              .bind(std::string(user))
              .bind(recno),
          failure))
    return std::nullopt;
  for (long long i = 0; i < parts; ++i) {
    const std::size_t from = static_cast<std::size_t>(i) * kPartChars;
    // The inner min keeps total - from from wrapping below zero; the only part of an empty file
    // comes out empty.
    const std::string part(encoded.constData() + from, std::min(kPartChars, total - std::min(total, from)));
    if (!db.run(q32::Sql("INSERT INTO VXRSCAND (SCANRECNO,PARTNO,IMGDATA,RECNO) VALUES (?,?,?,?)")
                    .bind(recno)
                    .bind(i + 1)
                    .bind(part)
                    .bind(firstPart + i),
                failure))
      return std::nullopt;
  }
  if (!t.commit()) {
    failure = t.failure();
    return std::nullopt;
  }
  return recno;
}

bool deleteImage(q32::Database& db, long long recno, q32::Failure& failure) {
  q32::Transaction t(db);
  if (!t.ok()) {
    failure = t.failure();
    return false;
  }
  // The parts go first and the row second, both inside the one transaction.
  if (!db.run(q32::Sql("DELETE FROM VXRSCAND WHERE SCANRECNO = ?").bind(recno), failure)) return false;
  if (!db.run(q32::Sql("DELETE FROM VXRSCAN WHERE RECNO = ?").bind(recno), failure)) return false;
  if (!t.commit()) {
    failure = t.failure();
    return false;
  }
  return true;
}

std::optional<std::string> imageBytes(q32::Database& db, long long recno, q32::Failure& failure) {
  q32::Sql sql = q32::Sql("SELECT IMGDATA FROM VXRSCAND WHERE SCANRECNO = ? ORDER BY PARTNO").bind(recno);
  auto st = db.prepare(sql.text(), failure);
  if (!st || !st->execute(sql.params(), failure)) return std::nullopt;
  QByteArray encoded;
  while (st->next()) {
    const std::string_view part = st->text(0);
    encoded.append(part.data(), static_cast<qsizetype>(part.size()));
  }
  // With AbortOnBase64DecodingErrors any invalid character fails the decode instead of being
  // skipped.
  auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
  // Only statement and message are set here; the failure's code is left as it was.
  if (encoded.isEmpty() || !decoded) {
    failure.statement = sql.text();
    failure.message = "the image's data is missing or damaged";
    return std::nullopt;
  }
  return std::string(decoded.decoded.constData(), static_cast<std::size_t>(decoded.decoded.size()));
}

}  // namespace sib::scan

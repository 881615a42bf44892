// Scanned images of documents: reading an image file, keeping it in the database, reading it back.
//
// An image is one VXRSCAN row (PACKAGE, TYPE and LINK name the document: "LTL", "FB" and the pro
// number for a freight bill; IMAGEFILE the name of the file it came from) and its bytes in VXRSCAND,
// Base64 in parts. Every workstation of a shared database sees the same images. Nothing here opens
// a window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "os/controls.h"
#include "q32015/db.h"

namespace sib::scan {

inline constexpr const char* kPackageLtl = "LTL";
inline constexpr const char* kTypeFreightBill = "FB";

// Larger files are refused: a scanned page is far smaller, and every workstation reads the whole
// image from the database to show it.
inline constexpr std::uintmax_t kMaxFileBytes = 8u * 1024u * 1024u;
// Decoded, an image takes 4 bytes a pixel; this admits a letter page scanned at 600 dpi.
inline constexpr long long kMaxPixels = 40'000'000;
// Characters of Base64 per VXRSCAND row.
inline constexpr std::size_t kPartChars = 60000;

// A file read and found to be an image this system can show.
struct ImageFile {
  std::string name;    // the file's name without its folder
  std::string bytes;   // the file as it is
  std::string format;  // "PNG", "JPEG", "TIFF" or "BMP"
  int width = 0, height = 0;
};

// Reads and checks a file. nullopt with the message for the user in `error` when it cannot be read,
// is larger than kMaxFileBytes, or is not a PNG, JPEG, TIFF or BMP image that decodes.
std::optional<ImageFile> readImageFile(const std::filesystem::path& path, std::string& error);

// The pixels of an image file's bytes; nullopt with the reason when they do not decode.
std::optional<os::Image> decodeImage(std::string_view bytes, std::string& error);

// "12.4 KB", "2.1 MB", "512 bytes".
std::string sizeText(std::uintmax_t bytes);

// One image of a document, as the list shows it.
struct ImageRow {
  long long recno = 0;
  std::string file, format, pixels, bytes, added, user;
};

// The images of a document, oldest first.
std::optional<std::vector<ImageRow>> listImages(q32::Database& db, std::string_view package,
                                                std::string_view type, std::string_view link,
                                                q32::Failure& failure);

// Stores an image for a document, its row and its bytes in one transaction: all or nothing.
// The new image's RECNO, or nullopt with the failure.
std::optional<long long> addImage(q32::Database& db, std::string_view package, std::string_view type,
                                  std::string_view link, const ImageFile& image, std::string_view user,
                                  q32::Failure& failure);

// Removes an image, its row and its bytes in one transaction. False with the failure.
bool deleteImage(q32::Database& db, long long recno, q32::Failure& failure);

// The bytes of an image as they were added; nullopt with the failure (an image whose parts are
// missing or do not decode from Base64 gives an empty failure code and a message).
std::optional<std::string> imageBytes(q32::Database& db, long long recno, q32::Failure& failure);

}  // namespace sib::scan

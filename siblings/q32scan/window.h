// The images window of a freight bill (CreateScanImageProc): the bill's scanned images listed, the
// chosen one shown, "&Add" from a file, "&Delete" after a question. One window per bill.
#pragma once

#include <string_view>

#include "os/messages.h"

namespace sib::scan {

inline constexpr const char* kImagesCaption = "Scanned Images";

namespace imageswin {
inline constexpr int List = 410, Picture = 411, Note = 412;
inline constexpr int Add = 420, Delete = 421;
// Columns: file, format, pixels, size, added, by, RECNO (hidden).
inline constexpr int kRecnoColumn = 6;
}  // namespace imageswin

// 1 when a window was made. 0 when the bill's window came forward instead, or nothing was opened:
// no pro number (a bill not saved yet), a pro number of no bill ("Freight Bill %s Not Found"), or
// no database; each of those with its message under the caption "Scanned Images".
int openImages(os::Hwnd parent, std::string_view proNumber);

}  // namespace sib::scan

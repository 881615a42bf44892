// The screens' side of zip resolution: the "Matching Zipcodes" window that answers the chooser of
// resolveZip when several cities share a zip.
#pragma once

#include "ltl/rating/zipresolve.h"
#include "os/messages.h"

namespace ltl::zip {

// Opens "Matching Zipcodes" over the user's match list (most chosen first) above `parent`; the
// chosen row's RECNO, 0 when the user cancelled.
ZipChooser matchingZipcodesChooser(os::Hwnd parent);

}  // namespace ltl::zip

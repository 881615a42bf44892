/*
 * Builds the ZipChooser that opens a SearchWin over the list's zip, using its user's match
 * statement.
 */
#include "ltl/rating/zipchooser.h"

#include "q32015/searchwin.h"

namespace ltl::zip {

ZipChooser matchingZipcodesChooser(os::Hwnd parent) {
  return [parent](const MatchList& list) {
    std::string zip = list.zip;
    return SearchWin(parent, 0, zip, kMatchSpec, matchStatement(list.user), "", "", kMatchTitle);
  };
}

}  // namespace ltl::zip

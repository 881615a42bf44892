// The lookups the master-file screens attach to their fields: title, column layout and
// statement of each lookup window (the statement's last column is the row's record number).
#pragma once

#include "q32015/mywin.h"

namespace ltl::lookups {

// `id` is the field the lookup fills.
q32::FieldLookup terminalFile(int id);
q32::FieldLookup routeSearch(int id);
q32::FieldLookup customerByReference(int id);
q32::FieldLookup customerByName(int id);
q32::FieldLookup stopByReference(int id);
q32::FieldLookup categoryFile(int id);
q32::FieldLookup ratingUnits(int id);
q32::FieldLookup vendors(int id);
q32::FieldLookup accountSearch(int id);
q32::FieldLookup carriers(int id);
q32::FieldLookup tractorFile(int id);
q32::FieldLookup trailerFile(int id);
q32::FieldLookup users(int id);

}  // namespace ltl::lookups

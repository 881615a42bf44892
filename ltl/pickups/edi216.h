// The EDI 216 pickup file: one pickup written as a block of fixed-column text records, appended to
// the output file the EDI configuration names (VXREDI40 row 1, FILENAME2).
//
// The flat layout, one record per line, "pad to n" meaning spaces up to n characters:
//    1  "<" partner MESSAGE ">"
//    2  "\P:216" REF216 " " SUBJECT216
//    3  "01" CODE, pad 6, DATE2 (no slashes), pad 14, TIME2 (no colon, 4 digits), pad 22, PICKUPNUM
//    4  "02SH" CONTACT, pad 64, "TE", PHONE
//    5  "03" LOOSEPCS, pad 17, PALLETS, pad 32, UNITWGHT, pad 33, WEIGHT
//    6  "04SH", pad 5, shipper NAME
//    7  "06" ADDRESS, pad 57, ADDRESS2
//    8  "07" CITY, pad 32, STATE, pad 34, ZIP, pad 49, country
//    9  "04CN", pad 5, consignee NAME
//   10  "06" consignee ADDRESS1, pad 57, ADDRESS2
//   11  "07" consignee CITY, pad 32, STATE, pad 34, ZIP, pad 49, country
//
// The layout for carrier KWRL takes the same records with tags that carry a blank ("02 SH",
// "04 SH", "04 CN"), the carrier code KWRL in place of the partner code, and the fields after a
// tag moved along by the tag's extra character:
//    3  "01" "KWRL", pad 8, DATE2, pad 16, TIME2, pad 24, PICKUPNUM
//    4  "02 SH" CONTACT, pad 65, "TE", PHONE
//    5  "03" "KWRL", pad 8, LOOSEPCS, pad 23, PALLETS, pad 38, UNITWGHT, pad 39, WEIGHT
//    6  "04 SH", pad 6, shipper NAME
//    9  "04 CN", pad 6, consignee NAME
//   (1, 2, 7, 8, 10 and 11 as in the flat layout)
#pragma once

#include <string>

#include "q32015/db.h"

namespace ltl::pickups {

struct Edi216Result {
  bool written = false;
  std::string error;  // why not, as the caller shows it after "216 Generation Failed"
};

// Builds the block of one pickup (RECNO) without writing it; false with the error when a
// configuration row, a partner row or the pickup is missing, or the format is refused.
bool BuildEdi216(q32::Database& db, long long recno, std::string& block, std::string& outputFile,
                 std::string& error);

// Builds the block and appends it to the output file in one write: nothing is written on failure.
Edi216Result WriteEdi216(q32::Database& db, long long recno);

// Spaces appended until the record is n characters long (a longer record is kept whole).
std::string PadTo(std::string record, size_t n);

}  // namespace ltl::pickups

-- Scanned images of the suite scanning component. A freight bill has the rows
-- with PACKAGE LTL, TYPE FB and LINK its pro number. IMAGEFILE (where the image
-- is kept) is named here; the scanning component fills it.
CREATE TABLE VXRSCAN (
  PACKAGE CHAR(10),
  TYPE CHAR(10),
  LINK CHAR(40),
  IMAGEFILE CHAR(254),
  RECNO NUMERIC(10)
);
CREATE UNIQUE INDEX VXRSCAN_RECNO ON VXRSCAN (RECNO);
CREATE INDEX VXRSCAN_PACKAGE_TYPE_LINK ON VXRSCAN (PACKAGE, TYPE, LINK);

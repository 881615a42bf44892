-- Further suite tables named by this module: lists other modules ask it for,
-- and the table checked when template numbers are handed out.

-- Inventory items.
CREATE TABLE VXRINV2 (
  REFERENCE CHAR(15),
  DESCRIPT CHAR(60),
  RECNO NUMERIC(10)
);
CREATE UNIQUE INDEX VXRINV2_RECNO ON VXRINV2 (RECNO);
CREATE INDEX VXRINV2_REFERENCE ON VXRINV2 (REFERENCE);

-- Categories of the FL module.
CREATE TABLE VXRFL3 (
  REFERENCE CHAR(10),
  DESCR CHAR(60),
  RECNO NUMERIC(10)
);
CREATE UNIQUE INDEX VXRFL3_RECNO ON VXRFL3 (RECNO);
CREATE INDEX VXRFL3_REFERENCE ON VXRFL3 (REFERENCE);

-- Memos by number; a recurring template number is skipped while a memo with
-- that number exists.
CREATE TABLE VXRATW91 (
  MEMONUM CHAR(15),
  RECNO NUMERIC(10)
);
CREATE UNIQUE INDEX VXRATW91_RECNO ON VXRATW91 (RECNO);
CREATE INDEX VXRATW91_MEMONUM ON VXRATW91 (MEMONUM);

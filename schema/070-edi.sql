-- EDI tables of the suite that this module reads. The EDI module owns them,
-- only the columns this module uses are defined.

-- Trading partners by customer reference: which EDI messages they take and in
-- which form; CODE is the partner code received in their messages.
CREATE TABLE VXREDI03 (
  REFERENCE CHAR(15),
  NAME CHAR(40),
  CODE CHAR(15),
  EDI210 CHAR(1),
  FORM210 CHAR(10),
  EDI214 CHAR(1),
  FORM214 CHAR(10),
  RECNO NUMERIC(10)
);
CREATE UNIQUE INDEX VXREDI03_RECNO ON VXREDI03 (RECNO);
CREATE INDEX VXREDI03_REFERENCE ON VXREDI03 (REFERENCE);
CREATE INDEX VXREDI03_CODE ON VXREDI03 (CODE);

-- Failure codes a partner accepts. DESCRIPT, named here, holds the
-- text the lookup lists beside the code.
CREATE TABLE VXREDI04 (
  PARTNER CHAR(15),
  REFERENCE CHAR(10),
  DESCRIPT CHAR(60),
  RECNO NUMERIC(10)
);
CREATE UNIQUE INDEX VXREDI04_RECNO ON VXREDI04 (RECNO);
CREATE INDEX VXREDI04_PARTNER ON VXREDI04 (PARTNER);

-- Carrier partners by SCAC: partner code, whether they take 216 pickup files
-- and the texts of the first two records, and the bill rep of their bills.
CREATE TABLE VXREDI13 (
  REFERENCE CHAR(15),
  CODE CHAR(15),
  EDI216 CHAR(1),
  REF216 CHAR(20),
  SUBJECT216 CHAR(80),
  MESSAGE CHAR(254),
  BILLREP CHAR(10),
  RECNO NUMERIC(10)
);
CREATE UNIQUE INDEX VXREDI13_RECNO ON VXREDI13 (RECNO);
CREATE INDEX VXREDI13_REFERENCE ON VXREDI13 (REFERENCE);

-- EDI configuration, row 1: output file and format of outgoing files.
CREATE TABLE VXREDI40 (
  FILENAME2 CHAR(150),
  EDIFORMAT CHAR(20),
  RECNO NUMERIC(10)
);
CREATE UNIQUE INDEX VXREDI40_RECNO ON VXREDI40 (RECNO);

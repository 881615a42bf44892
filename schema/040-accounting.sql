-- Accounting interface: the A/R posting work table and vendor payment
-- authorizations.
--
-- Not here: the A/P posting work table VXRLTLT2 and the bill search table
-- LTLSRCH of payment authorization, which their runs drop and create again
-- each time.

-- A/R posting work rows: one per selected bill with its validation message,
-- all rows of one run sharing LINK; read by the posting reports. RECNO is the
-- bill RECNO, so it repeats across runs. The posting run creates the table
-- itself only when it is missing; the bill-to, name and PO columns are wider
-- here than in that fallback so that every value a bill holds fits.
CREATE TABLE VXRLTLT1 (
  BILLNUM CHAR(15),
  INVAMT CHAR(15),
  ARACCOUNT CHAR(10),
  BILLREF CHAR(15),
  BILLNAME CHAR(40),
  LINK CHAR(15),
  ERRORMSG CHAR(150),
  RECNO NUMERIC(14),
  PONUMBER CHAR(30),
  PUDATE DATE
);
CREATE INDEX VXRLTLT1_RECNO ON VXRLTLT1 (RECNO);
CREATE INDEX VXRLTLT1_LINK ON VXRLTLT1 (LINK);

-- Payment authorizations of vendor invoices against freight bills, open until
-- POSTED is 1. WHATVENDOR is the vendor slot 1 to 4 on the bill (0 for
-- logistics bills); LTLORLOG 1 marks a logistics bill.
CREATE TABLE VXRLTL94 (
  VENDREF CHAR(15),
  VENDNAME CHAR(40),
  CLPRONUM CHAR(20),
  PICKUPNUM CHAR(15),
  BOLNUM CHAR(30),
  BILLNUMBER CHAR(15),
  VENDINV CHAR(20),
  PROJAMT CHAR(15),
  VENDAMT CHAR(15),
  PAYAMT CHAR(15),
  DATEREC DATE,
  WHATVENDOR CHAR(2),
  LTLORLOG CHAR(1),
  POSTED CHAR(1),
  DELDATE DATE,
  RECNO NUMERIC(10)
);
CREATE UNIQUE INDEX VXRLTL94_RECNO ON VXRLTL94 (RECNO);
CREATE INDEX VXRLTL94_POSTED ON VXRLTL94 (POSTED);
CREATE INDEX VXRLTL94_BILLNUMBER ON VXRLTL94 (BILLNUMBER);

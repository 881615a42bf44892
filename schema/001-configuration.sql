-- Module configuration: the single configuration row and the two small tables
-- kept beside it on the configuration screen.
--
-- Encodings used in every file of this folder: text columns hold flags as 1 or 0
-- (empty counts as no), list choices as their zero-based index, amounts as
-- two-place decimal text; dates are DATE; RECNO is the numeric record number
-- handed out by the numbering service and is the key of every table.

-- The configuration row, always RECNO 1. The counters are decimal integers kept
-- as text: they are claimed by compare-and-set on their text and may be empty.
CREATE TABLE VXRLTL20 (
  NEXTNUM CHAR(15),
  NEXTGENNUM CHAR(15),
  NEXTSTPNUM CHAR(15),
  NEXTRECNUM CHAR(15),
  LTLLINENUM CHAR(15),
  PICKUPNUM CHAR(15),
  MANIFEST CHAR(15),
  NEXTQNUM CHAR(15),
  CUSTCODE CHAR(10),
  CONSEARCH CHAR(1),
  SHIPSEARCH CHAR(1),
  ARCATAGORY CHAR(10),
  CODACC CHAR(10),
  CODCUSTREF CHAR(15),
  POSTACC CHAR(10),
  POSTDEPT CHAR(5),
  POSTLOC CHAR(5),
  SALESACC CHAR(10),
  SALESDEPT CHAR(5),
  SALESLOC CHAR(5),
  DISPTIME CHAR(5),
  FUELSRCHG CHAR(15),
  FUELSRCH2 CHAR(15),
  FSCBARRIER CHAR(15),
  RATEPATH CHAR(150),
  DISPLAY CHAR(10),
  PALLETMSG CHAR(60),
  HAZARDMSG CHAR(50),
  BILLFORMAT CHAR(2),
  MANIFESTFM CHAR(2),
  RATEBILLS CHAR(1),
  ARTRANDATE CHAR(1),
  CREDITTYPE CHAR(1),
  STRCREDIT CHAR(1),
  PAYVAR CHAR(15),
  PASSLEV1 CHAR(2),
  LHAULRATE CHAR(15),
  TRLR2RATE CHAR(15),
  TRLR3RATE CHAR(15),
  TRCKPCKUPS CHAR(1),
  DRVCOLMSG CHAR(1000),
  SKIPAR CHAR(1),
  MANCOMMENT CHAR(100),
  QUOTEMSG CHAR(1000),
  DEFSRVTYPE CHAR(20),
  BCFSIZE CHAR(5),
  BCFPITCH CHAR(5),
  CREDEMAIL1 CHAR(80),
  CREDEMAIL2 CHAR(80),
  SENDEMAIL CHAR(1),
  MAILDOMAIN CHAR(80),
  MAILSERVER CHAR(80),
  MAILUSER CHAR(80),
-- The mail password is never kept as typed: the configuration code stores it in a
-- protected form, which needs more room than the clear text.
  MAILPWORD CHAR(254),
  INVWGHT CHAR(15),
  INVAMT CHAR(15),
  RECNO NUMERIC(10)
);
CREATE UNIQUE INDEX VXRLTL20_RECNO ON VXRLTL20 (RECNO);

-- Fuel price history: CHARGE is the fuel surcharge percent of the week,
-- NATAVERAGE and REGAVERAGE the national and regional average fuel price.
CREATE TABLE VXRLTL40 (
  CHRGDATE DATE,
  CHARGE CHAR(15),
  NATAVERAGE CHAR(15),
  REGAVERAGE CHAR(15),
  RECNO NUMERIC(10)
);
CREATE UNIQUE INDEX VXRLTL40_RECNO ON VXRLTL40 (RECNO);
CREATE INDEX VXRLTL40_CHRGDATE ON VXRLTL40 (CHRGDATE);

-- Tariff editions by year and month; rate tables name an edition by them.
CREATE TABLE VXRLTL25 (
  RATEYEAR CHAR(10),
  RATEMONTH CHAR(10),
  RECNO NUMERIC(10)
);
CREATE UNIQUE INDEX VXRLTL25_RECNO ON VXRLTL25 (RECNO);
CREATE INDEX VXRLTL25_RATEYEAR_RATEMONTH ON VXRLTL25 (RATEYEAR, RATEMONTH);

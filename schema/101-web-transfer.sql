-- Web transfer of the trucking module. Row 1 of VXRTR77: WEBTRANS 1 when trip
-- sheets and freight bills are sent to the web.
CREATE TABLE VXRTR77 (
  WEBTRANS CHAR(1),
  RECNO NUMERIC(10)
);
CREATE UNIQUE INDEX VXRTR77_RECNO ON VXRTR77 (RECNO);

-- Documents marked for web transfer, one row per document until it is sent:
-- KIND T trip sheet (DOCNUMBER the trip number), F freight bill (the pro
-- number); DOCRECNO is the RECNO of the document, FLAG1 and FLAG2 what the
-- caller passed, SENT 1 once the web side has taken it.
CREATE TABLE VXRTR78 (
  KIND CHAR(1),
  DOCNUMBER CHAR(20),
  SUBNUMBER CHAR(10),
  DOCRECNO CHAR(15),
  FLAG1 CHAR(11),
  FLAG2 CHAR(11),
  MARKDATE DATE,
  MARKTIME CHAR(5),
  SENT CHAR(1),
  RECNO NUMERIC(10)
);
CREATE UNIQUE INDEX VXRTR78_RECNO ON VXRTR78 (RECNO);
CREATE INDEX VXRTR78_KIND_DOCNUMBER ON VXRTR78 (KIND, DOCNUMBER);

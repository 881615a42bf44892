-- Service areas and delivery scheduling: the zip code service file, the
-- non-service days, the terminal-to-terminal transit days and the general zip
-- table.
--
-- Not here: the per-user zip match list ZIPTEMP, which the zip lookup creates
-- when missing and empties per user, and which module setup drops.

-- Zip code service file: which terminal (INTCODE) serves a zip and city, in how
-- many working days, on which weekdays, through which interline vendor and
-- route. Several rows may share a zip. ZIPUSAGE counts how often a row was
-- picked from a list of matches, so often-picked cities come first.
CREATE TABLE VXRLTL98 (
  CARRIER CHAR(10),
  CITY CHAR(40),
  STATE CHAR(5),
  ZIPCODE CHAR(15),
  DELTERM CHAR(10),
  SERVTIME CHAR(10),
  INTCODE CHAR(10),
  VENDOR CHAR(15),
  VENDNAME CHAR(50),
  ROUTE CHAR(10),
  SERVDAYS CHAR(10),
  MONDAY CHAR(1),
  TUESDAY CHAR(1),
  WEDNESDAY CHAR(1),
  THURSDAY CHAR(1),
  FRIDAY CHAR(1),
  DIRECT CHAR(1),
  ZIPUSAGE NUMERIC(10),
  NUMCHANGE NUMERIC(10),
  RECNO NUMERIC(10)
);
CREATE UNIQUE INDEX VXRLTL98_RECNO ON VXRLTL98 (RECNO);
CREATE INDEX VXRLTL98_ZIPCODE ON VXRLTL98 (ZIPCODE);
CREATE INDEX VXRLTL98_INTCODE_ZIPCODE ON VXRLTL98 (INTCODE, ZIPCODE);

-- Non-service days; weekends never need a row.
CREATE TABLE VXRLTL97 (
  NONSERVDAY DATE,
  COMMENTS CHAR(80),
  NUMCHANGE NUMERIC(10),
  RECNO NUMERIC(10)
);
CREATE UNIQUE INDEX VXRLTL97_RECNO ON VXRLTL97 (RECNO);
CREATE INDEX VXRLTL97_NONSERVDAY ON VXRLTL97 (NONSERVDAY);

-- Transit working days from terminal XTERM to terminal YTERM.
CREATE TABLE VXRLTL95 (
  XTERM CHAR(10),
  YTERM CHAR(10),
  SERVTIME CHAR(10),
  RECNO NUMERIC(10)
);
CREATE UNIQUE INDEX VXRLTL95_RECNO ON VXRLTL95 (RECNO);
CREATE INDEX VXRLTL95_XTERM_YTERM ON VXRLTL95 (XTERM, YTERM);

-- General zip table used to describe a zip and fill cities. The zip import
-- drops and recreates it with exactly this definition and index, so a database
-- that has not had an import yet answers lookups with no rows instead of failing.
CREATE TABLE VXRZIP (
  ZIPCODE CHAR(10),
  CITY CHAR(40),
  STATE CHAR(5),
  LONGITUDE CHAR(15),
  LATITUDE CHAR(15),
  RECNO NUMERIC(15)
);
CREATE INDEX ZIP1x ON VXRZIP (ZIPCODE);

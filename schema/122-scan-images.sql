-- The scanned images themselves. They are kept in the database, not in files of one workstation,
-- so that every workstation on a shared database sees them: the bytes of the image file in Base64,
-- cut into parts read back in PARTNO order. SCANRECNO is the RECNO of the VXRSCAN row of the
-- image, whose IMAGEFILE keeps the name of the file the image came from.
CREATE TABLE VXRSCAND (
  SCANRECNO NUMERIC(10),
  PARTNO NUMERIC(6),
  IMGDATA CHAR(60000),
  RECNO NUMERIC(10)
);
CREATE UNIQUE INDEX VXRSCAND_RECNO ON VXRSCAND (RECNO);
CREATE INDEX VXRSCAND_SCANRECNO ON VXRSCAND (SCANRECNO, PARTNO);
-- What the images window lists of an image without reading it: its format, its size in pixels
-- (640 x 480), the size of the file in bytes, and when and by whom it was added.
ALTER TABLE VXRSCAN ADD IMGFORMAT CHAR(10);
ALTER TABLE VXRSCAN ADD IMGPIXELS CHAR(24);
ALTER TABLE VXRSCAN ADD IMGBYTES CHAR(12);
ALTER TABLE VXRSCAN ADD ADDDATE DATE;
ALTER TABLE VXRSCAN ADD ADDUSER CHAR(64);

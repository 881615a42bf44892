-- Comments of the user/terminal restrictions, in the shape of the comment editor:
-- LINK is the user name of the VXRLTL26 row, one line of text per row, in
-- RECNO order.
CREATE TABLE VXRLTL26C (
  LINK CHAR(40),
  COMMENTS CHAR(254),
  RECNO NUMERIC(10)
);
CREATE UNIQUE INDEX VXRLTL26C_RECNO ON VXRLTL26C (RECNO);
CREATE INDEX VXRLTL26C_LINK ON VXRLTL26C (LINK);

-- Users of the suite as the user module knows them. A user is the
-- operating-system account that runs the host (USERNAME); USERLEVEL is 0 to 9,
-- 9 the highest. The user module registers an account the first time it asks
-- for its level.
CREATE TABLE VXRCMP01 (
  USERNAME CHAR(64),
  USERLEVEL CHAR(1),
  ADDDATE DATE,
  RECNO NUMERIC(10)
);
CREATE UNIQUE INDEX VXRCMP01_RECNO ON VXRCMP01 (RECNO);
CREATE UNIQUE INDEX VXRCMP01_USERNAME ON VXRCMP01 (USERNAME);

-- User module settings, row 1: DEFLEVEL is the level new accounts start at,
-- FIRSTUSER the account that got level 9 as the first to start on this
-- database (claimed by compare-and-set on its empty value).
CREATE TABLE VXRCMP02 (
  DEFLEVEL CHAR(1),
  FIRSTUSER CHAR(64),
  RECNO NUMERIC(10)
);
CREATE UNIQUE INDEX VXRCMP02_RECNO ON VXRCMP02 (RECNO);

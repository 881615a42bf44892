-- General-ledger tables of the suite that this module reads.

-- G/L accounts by account, department and location; ACCLINK is the link under
-- which postings name the account, LEVEL 1 or M marks a postable account.
CREATE TABLE VXRGEN1 (
  ACCOUNT CHAR(10),
  DEPT CHAR(5),
  LOCATION CHAR(5),
  LEVEL CHAR(1),
  ACCLINK CHAR(20),
  RECNO NUMERIC(10)
);
CREATE UNIQUE INDEX VXRGEN1_RECNO ON VXRGEN1 (RECNO);
CREATE INDEX VXRGEN1_ACCOUNT_DEPT_LOCATION ON VXRGEN1 (ACCOUNT, DEPT, LOCATION);
CREATE INDEX VXRGEN1_ACCLINK ON VXRGEN1 (ACCLINK);

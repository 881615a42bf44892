-- A/P posting and payment authorization: the work tables that several
-- workstations share (each run keeps its rows apart by LINK and deletes only
-- its own), and what the payables stand-in keeps of a vendor invoice.

-- A/P posting work rows: one per vendor charge of a run with its check
-- message, NULL when the row may be posted. LTLRECNO is the RECNO of the
-- source row; RECNO numbers the rows of a run. Vendor and name are as wide as
-- the vendor slots of the bill. A run creates the table itself when it is missing.
CREATE TABLE VXRLTLT2 (
  BILLNUM CHAR(15),
  VENDAMT CHAR(15),
  POSTACC CHAR(20),
  ENTRYACC CHAR(20),
  VENDREF CHAR(15),
  VENDNAME CHAR(40),
  LINK CHAR(15),
  ERRORMSG CHAR(150),
  PICKUPDATE DATE,
  INVDATE DATE,
  VENDNUM CHAR(1),
  INVNUM CHAR(12),
  VENDTERMS CHAR(10),
  ENTRYTYPE CHAR(1),
  LTLRECNO CHAR(15),
  RECNO NUMERIC(14)
);
CREATE INDEX VXRLTLT2_RECNO ON VXRLTLT2 (RECNO);
CREATE INDEX VXRLTLT2_LINK ON VXRLTLT2 (LINK);
CREATE INDEX VXRLTLT2_LINK_ERRORMSG ON VXRLTLT2 (LINK, ERRORMSG);

-- Bills a payment authorization search matched, offered for choice; LINK is
-- the number of the search, WHATVEND the vendor slot, RECNO the bill RECNO.
CREATE TABLE LTLSRCH (
  PICKUPNUM CHAR(15),
  LINK CHAR(20),
  WHATVEND CHAR(5),
  BILLNUMBER CHAR(20),
  CLPRONUM CHAR(20),
  SHIPNUM CHAR(30),
  VENDREF CHAR(20),
  VENDINV CHAR(20),
  AMOUNT CHAR(20),
  INVDATE DATE,
  RECNO NUMERIC(15)
);
CREATE INDEX LTLSRCH_LINK ON LTLSRCH (LINK);

-- A/P invoices as the payables module makes them from a posting: invoice and
-- due date, amount, the bill it pays and the payables account it credits.
ALTER TABLE VXRAP1 ADD VENDNAME CHAR(40);
ALTER TABLE VXRAP1 ADD INVDATE DATE;
ALTER TABLE VXRAP1 ADD DUEDATE DATE;
ALTER TABLE VXRAP1 ADD INVAMT CHAR(15);
ALTER TABLE VXRAP1 ADD BILLNUMBER CHAR(15);
ALTER TABLE VXRAP1 ADD PAYACC CHAR(10);
ALTER TABLE VXRAP1 ADD PAYDEPT CHAR(5);
ALTER TABLE VXRAP1 ADD PAYLOC CHAR(5);
ALTER TABLE VXRAP1 ADD OPENCLOSED CHAR(1);

-- Distribution of an A/P invoice: the expense accounts it debits. INVLINK is
-- the RECNO of the invoice.
CREATE TABLE VXRAP2 (
  INVLINK NUMERIC(10),
  REFERENCE CHAR(15),
  INVREF CHAR(20),
  ACCOUNT CHAR(10),
  DEPT CHAR(5),
  LOCATION CHAR(5),
  AMOUNT CHAR(15),
  RECNO NUMERIC(10)
);
CREATE UNIQUE INDEX VXRAP2_RECNO ON VXRAP2 (RECNO);
CREATE INDEX VXRAP2_INVLINK ON VXRAP2 (INVLINK);

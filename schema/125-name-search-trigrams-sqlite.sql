-- @engine sqlite
-- @optional
-- A consignee or shipper name that contains or ends with the typed text is looked up in a
-- trigram index of the names before the rows are read, instead of reading every bill. The index
-- keeps no copy of the names: it reads them from VXRLTL81 by rowid, which stays the same while a
-- bill copy briefly holds a record number twice. The triggers keep it in step with every insert,
-- delete and name change. An SQLite without FTS5 or its trigram tokenizer leaves this file for
-- the next open, and the searches read the table.
CREATE VIRTUAL TABLE VXRLTL81_NAMES USING fts5(CONNAME, SHIPNAME, content='VXRLTL81', tokenize='trigram');
INSERT INTO VXRLTL81_NAMES (VXRLTL81_NAMES) VALUES ('rebuild');
CREATE TRIGGER VXRLTL81_NAMES_INSERT AFTER INSERT ON VXRLTL81 BEGIN
  INSERT INTO VXRLTL81_NAMES (rowid, CONNAME, SHIPNAME) VALUES (new.rowid, new.CONNAME, new.SHIPNAME);
END;
CREATE TRIGGER VXRLTL81_NAMES_DELETE AFTER DELETE ON VXRLTL81 BEGIN
  INSERT INTO VXRLTL81_NAMES (VXRLTL81_NAMES, rowid, CONNAME, SHIPNAME)
  VALUES ('delete', old.rowid, old.CONNAME, old.SHIPNAME);
END;
CREATE TRIGGER VXRLTL81_NAMES_UPDATE AFTER UPDATE OF CONNAME, SHIPNAME ON VXRLTL81 BEGIN
  INSERT INTO VXRLTL81_NAMES (VXRLTL81_NAMES, rowid, CONNAME, SHIPNAME)
  VALUES ('delete', old.rowid, old.CONNAME, old.SHIPNAME);
  INSERT INTO VXRLTL81_NAMES (rowid, CONNAME, SHIPNAME) VALUES (new.rowid, new.CONNAME, new.SHIPNAME);
END;

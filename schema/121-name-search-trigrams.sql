-- @engine postgresql
-- @optional
-- A consignee or shipper name that contains or ends with the typed text is found through trigram
-- indexes instead of reading every bill; they serve LIKE with a leading % as the search writes it.
-- Where the server has no pg_trgm the file waits for the next open and the searches read the table.
CREATE EXTENSION IF NOT EXISTS pg_trgm;
CREATE INDEX VXRLTL81_CONNAME_TRGM ON VXRLTL81 USING gin (CONNAME gin_trgm_ops);
CREATE INDEX VXRLTL81_SHIPNAME_TRGM ON VXRLTL81 USING gin (SHIPNAME gin_trgm_ops);

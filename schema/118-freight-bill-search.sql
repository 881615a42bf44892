-- The freight bill search finds bills by consignee and shipper name, trailer and manifest as
-- well: indexes so that a name that begins with the typed text is found without reading every bill.
CREATE INDEX VXRLTL81_CONNAME ON VXRLTL81 (CONNAME);
CREATE INDEX VXRLTL81_SHIPNAME ON VXRLTL81 (SHIPNAME);
CREATE INDEX VXRLTL81_TRAILER1 ON VXRLTL81 (TRAILER1);
CREATE INDEX VXRLTL81_MANIFEST ON VXRLTL81 (MANIFEST);
CREATE INDEX VXRLTL81_PICKUPDATE_BILLTO ON VXRLTL81 (PICKUPDATE, BILLTO);

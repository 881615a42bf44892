-- The own vendor code of the carrier in the configuration row: a zip served
-- by this vendor is served by the carrier itself, so zip lookups on a freight
-- bill never add it as an interline vendor. Empty (the default) adds every
-- vendor.
ALTER TABLE VXRLTL20 ADD OWNVENDOR CHAR(4);

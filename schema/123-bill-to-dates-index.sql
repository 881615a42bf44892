-- The bill search by bill-to with a pickup-date range (and the uncompleted-delivery search, which
-- always names a bill-to) reads only the bills of that customer in those days.
CREATE INDEX VXRLTL81_BILLTO_PICKUPDATE ON VXRLTL81 (BILLTO, PICKUPDATE);

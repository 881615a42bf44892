-- Carrier payments received by EDI (remittance advice), one row per bill paid:
-- the partner that paid, its check or trace number, the payment date, the pro
-- number it names and the amount. MATCHED is set by the EDI clerk once the
-- payment is accepted for the bill, with who did it.
CREATE TABLE VXREDI20 (
  PARTNER CHAR(15),
  PAYREF CHAR(30),
  PAYDATE DATE,
  PRONUM CHAR(20),
  AMOUNT CHAR(15),
  MATCHED CHAR(1),
  MATCHUSER CHAR(40),
  RECNO NUMERIC(10)
);
CREATE UNIQUE INDEX VXREDI20_RECNO ON VXREDI20 (RECNO);
CREATE INDEX VXREDI20_PRONUM ON VXREDI20 (PRONUM);
CREATE INDEX VXREDI20_PARTNER ON VXREDI20 (PARTNER);

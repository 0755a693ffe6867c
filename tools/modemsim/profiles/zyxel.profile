# ZyXEL U-1496, from its manual (data/modems/zyxel.txt): "+VSM" items
# separated by ";", five items a coding. Its codings (CELP, 2- and 3-bit
# ADPCM at 9600 samples/s) are none the simulator can produce, so AT+VSM=
# is refused and AT+VRX answers ERROR. Caller ID on this modem is not +VCID.
follows ZyXEL U-1496 (manual)
echo on
cid-equals spaced
voice-ring text
fclass 0,2,8

refuse AT+VCID*

reply ATI0
  | 1496
reply AT+FCLASS=?
  | 0,2,8
reply AT+VSM=?
  | 1;CELP;1;0;(9600)
  | 2;ADPCM;2;0;(9600)
  | 3;ADPCM;3;0;(9600)
reply AT+VSD=?
  | (0-31),(0-255)
reply AT+VRN=?
  | 0-255

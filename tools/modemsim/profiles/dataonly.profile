# A data-only modem: the Planex PL-US56K2, a CX93001 whose firmware offers
# no class 8 (data/modems/conexant-cx93001.txt, section 7). It answers no
# voice command at all. (The unit in the notes did answer +VCID; this
# personality refuses every +V command, which is the case to test.)
follows Planex PL-US56K2 (CX93001 firmware without voice)
echo on
cid-equals spaced
voice-ring text
fclass 0,1,1.0,2

refuse AT+V*

reply ATI3
  | CX93001-EIS_V0.2013-V92
reply AT+GCI?
  | 00
reply AT+FCLASS=?
  | 0,1,1.0,2

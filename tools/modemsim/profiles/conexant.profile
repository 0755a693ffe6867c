# Conexant CX93001 controller (CX93010 USB modems: Zoom 3095/3095A, Dell
# RD02-D400, TRENDnet TFM-561U, "LB LINK" USB modem, many 0572:1340 sticks).
# Replies from the captures and inventories in data/modems/conexant-cx93001.txt.
follows Conexant CX93001 (Zoom 3095, Dell RD02-D400, LB LINK USB modem)
echo on
cid-equals spaced          # "DATE = 1107", "NMBR = 04xxxxxxx7"
voice-ring dle             # in +FCLASS=8 a ring is <DLE>R, not RING
fclass 0,1,1.0,2,8

# +VSM=?: seven items, quoted names, one fixed rate, no "+VSM: " prefix.
coding 0   s8    8000
coding 1   u8    8000
coding 129 ima4  8000
coding 130 u8    8000
coding 131 ulaw  8000
coding 132 alaw  8000
coding 133 s16   8000      # "14 bit PCM", sent as 16-bit samples

refuse AT+VEM*
refuse AT+VBT*
refuse AT+VTR=?
refuse AT+VRX=?
refuse AT+VTX=?

reply ATI0
  | 56000
reply ATI3
  | CX93001-EIS_V0.2013-V92
reply ATI5
  | B5
reply AT+GMI
  | +GMI: CONEXANT
reply AT+GMM
  | V90
reply AT+GMR
  | CX93001-EIS_V0.2013-V92
reply AT+GCAP
  | +FCLASS,+MS,+ES,+DS
reply AT+FMI
  | CONEXANT
reply AT+FCLASS=?
  | 0,1,1.0,2,8
reply AT+VSM=?
  | 0,"SIGNED PCM",8,0,8000,0,0
  | 1,"UNSIGNED PCM",8,0,8000,0,0
  | 129,"IMA ADPCM",4,0,8000,0,0
  | 130,"UNSIGNED PCM",8,0,8000,0,0
  | 131,"Mu-Law",8,0,8000,0,0
  | 132,"A-Law",8,0,8000,0,0
  | 133,"14 bit PCM",14,0,8000,0,0
# The inventory lists the +VLS labels, not the reply's own layout.
reply AT+VLS=?
  | 0,1,4,5,6,8,9,11,13
reply AT+VGT=?
  | (0-255)
reply AT+VGR=?
  | (0-255)
reply AT+VCID=?
  | (0-2)
reply AT+VTS=?
  | (200-3000),(200-3000),(0-255)
reply AT+VDR=?
  | (0-1),(0-6)
# Dell RD02-D400 capture (note the blank before some line ends).
reply AT&V
  | ACTIVE PROFILE:
  | B1 E0 L2 M1 N0 Q0 T V1 W0 X4 Y0 &C1 &D2 &G0 &J0 &K3 &Q5 &R1 &S0 &T5 &X0 &Y0
  | S00:000 S01:000 S02:043 S03:013 S04:010 S05:008 S06:003 S07:090 S08:001 S09:006
  | S10:014 S11:085 S12:050 S18:000 S25:005 S26:001 S36:007 S38:020 S46:138 S48:007
  | S95:000 
  |
  | STORED PROFILE 0:
  | B1 E0 L2 M1 N0 Q0 T V1 W0 X4 Y0 &C1 &D2 &G0 &J0 &K3 &Q5 &R1 &S0 &T5 &X0 
  | S00:000 S02:043 S06:003 S07:090 S08:001 S09:006 S10:014 S11:085 S12:050 S18:000
  | S36:007 S40:104 S41:195 S46:138 S95:000 

# Intel MD566X "56K V.92 Data, Fax, and Voice Chipset" and Intel 536EX, from
# their manuals (data/modems/intel-md566x-536ex.txt). Their 8-bit linear
# coding is two's-complement signed: silence is 0x00, not 0x80.
follows Intel MD566X / 536EX (programmer's guide): signed 8-bit linear
echo on
cid-equals spaced          # "Spaces are present on both sides of the equal sign."
voice-ring text
fclass 0,1,2,8             # (not in the manual excerpt)
# The manuals' DLE table lists <DLE><SUB> for "<DLE><DLE> in data stream";
# whether a unit sends it is not said: "voice-dle-sub on" makes it do so.

# +VSM <cml>: 0-2, 128, 129, 132, 140, 141; <vsr> 4800, 7200, 8000, 11025.
coding 0   s8    8000,4800,7200,11025   # LIN1 "8-bit Linear PCM ... twos-complement signed"
coding 1   s16   8000,4800,7200,11025   # LIN2 "16-bit Linear PCM": the manual says unsigned; sent
                                        # signed little-endian, as 16-bit linear is in practice
coding 128 s8    8000,4800,7200,11025
coding 129 s16   8000,4800,7200,11025
coding 140 alaw  8000                   # CL1 "8-bit Intel A-law", the default
# 2/132 AD4 "4-bit ADPCM" and 141 AD3 "3-bit ADPCM" are of no known flavour:
# listed, but selecting them is refused.

# The manuals show no example of the +VSM=? reply: this is V.253's seven
# items with each method's name from the manuals' descriptions, spelled as
# the USR5637 spells the same codings (derived, not a capture).
reply AT+VSM=?
  | 0,"8-BIT LINEAR",8,0,(4800,7200,8000,11025),0,0
  | 1,"16-BIT LINEAR",16,0,(4800,7200,8000,11025),0,0
  | 2,"4-BIT ADPCM",4,0,(4800,7200,8000,11025),0,0
  | 128,"8-BIT LINEAR",8,0,(4800,7200,8000,11025),0,0
  | 129,"16-BIT LINEAR",16,0,(4800,7200,8000,11025),0,0
  | 132,"4-BIT ADPCM",4,0,(4800,7200,8000,11025),0,0
  | 140,"8-BIT A-LAW",8,0,(8000),0,0
  | 141,"3-BIT ADPCM",3,0,(4800,7200,8000,11025),0,0

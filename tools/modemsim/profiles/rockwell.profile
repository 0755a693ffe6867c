# Rockwell RC56LD family, from the vendor's command reference manual
# (data/modems/rockwell-rc56ld-manual.txt). The manual gives the voice
# replies only; identification queries are answered ERROR.
follows Rockwell RC56LD (command reference manual)
echo on
cid-equals spaced
voice-ring text
fclass 0,1,1.0,2,8         # (not in the manual excerpt)

# +VSM=?: seven items, quoted names, rates in parentheses when they are a list.
coding 1   u8    8000,7200,11025
coding 129 ima4  8000,7200
coding 130 u8    8000,7200,11025
# 140 "2 Bit ADPCM" is listed, but the simulator has no 2-bit encoder:
# selecting it is refused.

reply AT+VSM=?
  | 1,"UNSIGNED PCM",8,0,(7200,8000,11025),0,0
  | 129,"IMA ADPCM",4,0,(7200,8000),0,0
  | 130,"UNSIGNED PCM",8,0,(7200,8000,11025),0,0
  | 140,"2 Bit ADPCM",2,0,(7200,8000,11025),0,0

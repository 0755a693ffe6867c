# Five comma-separated items a coding: <cml>,<name>,<bits>,<tm>,<rates>, the
# V.253 layout without the two silence fields. No modem in data/modems/
# was captured answering exactly so (the ZyXEL U-1496 gives five items with
# ";"); this one is the Rockwell RC56LD reporting its codings that way.
follows Rockwell RC56LD codings in five items (shape only, not a capture)
base rockwell

reply AT+VSM=?
  | 1,"UNSIGNED PCM",8,0,(7200,8000,11025)
  | 129,"IMA ADPCM",4,0,(7200,8000)
  | 130,"UNSIGNED PCM",8,0,(7200,8000,11025)
  | 140,"2 Bit ADPCM",2,0,(7200,8000,11025)

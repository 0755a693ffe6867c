# U.S. Robotics USR5637 56K USB Faxmodem, firmware 1.2.23.
# Replies from data/modems/usr-5637.txt.
follows U.S. Robotics USR5637 56K USB Faxmodem (firmware 1.2.23)
echo on
cid-equals tight           # "DATE=1203", "NMBR=07xxxxxxxx7"
voice-ring text
voice-needs-class8 yes     # AT+VSM=? and the others answer only after AT+FCLASS=8
fclass 0,1,1.0,2,8         # (the reply to AT+FCLASS=? was not captured)

# +VSM=?: three items (method, name, rate list), no "+VSM: " prefix.
coding 128 u8    8000,7200,11025   # "8-BIT LINEAR"
coding 129 s16   8000,7200,11025   # "16-BIT LINEAR"
coding 130 alaw  8000
coding 131 ulaw  8000
coding 132 ima4  8000,7200,11025

reply ATI0
  | 5601
reply ATI3
  | U.S. Robotics 56K FAX USB V1.2.23
reply AT+FMI
  | U.S. Robotics
reply AT+VSM=?
  | 128,"8-BIT LINEAR",(7200,8000,11025)
  | 129,"16-BIT LINEAR",(7200,8000,11025)
  | 130,"8-BIT ALAW",(8000)
  | 131,"8-BIT ULAW",(8000)
  | 132,"IMA ADPCM",(7200,8000,11025)

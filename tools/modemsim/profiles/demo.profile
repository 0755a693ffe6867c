# The personality of the demo: the Conexant CX93001 (the common USB voice
# modem), whose "UNSIGNED PCM" coding at 8000 samples/s Quorvel records,
# with formatted caller ID after AT+VCID=1.
base conexant
follows Conexant CX93001 for the demo (8-bit unsigned PCM at 8000/s, caller ID)

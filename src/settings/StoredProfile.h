#pragma once
// The modem profile as qvr.ini holds it: the wizard writes it key by key,
// everyone else reads it from ModemParams once it is loaded.

namespace qvr {

// Fills ModemParams from the Modem section (and Params/UseLine, UseLineRes):
// "port" defaults to 1, every text to empty. VoiceFeatures and
// CurCompression are left alone.
void LoadModemParams();

}  // namespace qvr

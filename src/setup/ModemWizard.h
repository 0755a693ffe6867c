#pragma once
// The modem initialisation wizard's work once the user confirmed a modem:
// check that it speaks the V.253 voice command set, test each command of the
// default set, read its voice codings and choose one with a codec format,
// read its gain and volume ranges, and write the profile into qvr.ini.

namespace qvr {

class TfmModem;
class TfmParse;
class TModemDiscovery;
class TSetupMessages;

// The wizard window's controls while the modem is being set up.
class TWizardView {
public:
    virtual ~TWizardView() = default;
    virtual void SetBusy(bool busy) = 0;  // the OK button and the list disabled
    virtual void ShowGauge(bool visible) = 0;
    virtual void SetGauge(int percent) = 0;
};

enum class TWizardOutcome {
    Closed,    // the wizard is done (whatever the modem could do)
    StayOpen,  // the port could not be opened: the user may choose another modem
};

class TModemWizard {
public:
    static constexpr int VoiceStages = 13;

    TModemWizard(TfmModem& modem, TfmParse& parse, TModemDiscovery& discovery, TSetupMessages& messages);

    // Sets up entry `index` (1 to FoundCount) of the discovery's table. A
    // profile that records calls is replaced only by one that does too:
    // otherwise it is put back, and the message says why.
    TWizardOutcome Confirm(int index);

    // Puts the default command set into entry `index` (0 to 16) of the
    // discovery's table; identity, port and line selection stay.
    void ApplyDefaultCommands(int index);

    TWizardView* View = nullptr;
    // The last confirmation stored a new profile.
    bool Replaced = false;

private:
    void StartNewProfile();
    void SetUpVoice(int index);
    void WriteNoVoice();

    TfmModem& modem_;
    TfmParse& parse_;
    TModemDiscovery& discovery_;
    TSetupMessages& messages_;
};

}  // namespace qvr

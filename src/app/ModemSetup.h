#pragma once
// The program's modem set-up windows and modules (the "Query Modem" window,
// the capability parser, discovery with its progress window, the wizard,
// the no-modem notice and diagnostics), and the developer keys that open them.

#include "app/SetupPrompts.h"
#include "setup/InstalledModems.h"

#include <memory>

namespace qvr {

class TDiagnostics;
class TfmModem;
class TfmNoModem;
class TfmParse;
class TfmQueryModem;
class TfmQvr;
class TModemDiscovery;
class TModemWizard;
class TProgressForm;
class TSpecModemForm;

class TModemSetup {
public:
    TModemSetup(TfmQvr& window, TfmModem& modem);
    ~TModemSetup();

    TSpecModemForm& Wizard() { return *wizard_; }
    TfmQueryModem& QueryWindow() { return *queryModem_; }
    TDiagnostics& Diagnostics() { return *diagnostics_; }

    // Alt+3 the "Query Modem" window, Alt+4 the codings in it parsed again
    // (and chosen from), Alt+7 the no-modem notice.
    bool DeveloperKey(int key);

private:
    TfmQvr& window_;
    TSetupPrompts messages_;
    std::unique_ptr<TProgressForm> progress_;
    std::unique_ptr<TfmNoModem> noModem_;
    std::unique_ptr<TfmQueryModem> queryModem_;
    std::unique_ptr<TfmParse> parse_;
    std::unique_ptr<TInstalledModemList> installed_;
    std::unique_ptr<TModemDiscovery> discovery_;
    std::unique_ptr<TModemWizard> logic_;
    std::unique_ptr<TSpecModemForm> wizard_;
    std::unique_ptr<TDiagnostics> diagnostics_;
};

}  // namespace qvr

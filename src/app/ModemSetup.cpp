/*
 * Builds the set-up modules in dependency order, each holding references to the ones made before
 * it, and frees them in reverse so none outlives what it refers to. The shared prompts object and
 * the progress window are handed to several modules. For as long as this object lives, the
 * window's developer-key hook leads here.
 */
#include "app/ModemSetup.h"

#include "app/shell/MainWindow.h"
#include "setup/CapabilityReader.h"
#include "setup/CodingChoice.h"
#include "setup/Diagnostics.h"
#include "setup/ModemDiscovery.h"
#include "setup/ModemWizard.h"
#include "setup/NoModemNotice.h"
#include "setup/ProgressForm.h"
#include "setup/QueryModemWindow.h"
#include "setup/ModemWizardForm.h"

namespace qvr {

TModemSetup::TModemSetup(TfmQvr& window, TfmModem& modem) : window_(window)
{
    progress_ = std::make_unique<TProgressForm>(&window);
    noModem_ = std::make_unique<TfmNoModem>(&window);
    // The global window pointers are set to the owned windows here and set back to null in the
    // destructor before those windows are freed, so nothing reaches a deleted window through them.
    fmNoModem = noModem_.get();
    queryModem_ = std::make_unique<TfmQueryModem>(&window);
    fmQueryModem = queryModem_.get();
    parse_ = std::make_unique<TfmParse>(modem, *queryModem_, messages_);
    installed_ = SystemModemList();
    // The installed-modem list must exist before discovery is made: discovery gets a reference to
    // it.
    discovery_ = std::make_unique<TModemDiscovery>(modem, *installed_);
    discovery_->Progress = progress_.get();
    // A close granted during the scan (the closer, the end of the session) ends it.
    discovery_->Cancelled = [&window] { return window.CloseGranted(); };
    logic_ = std::make_unique<TModemWizard>(modem, *parse_, *discovery_, messages_);
    wizard_ = std::make_unique<TSpecModemForm>(*discovery_, *logic_, &window);
    diagnostics_ = std::make_unique<TDiagnostics>(modem, *queryModem_, messages_, progress_.get());
    // Diagnostics is stopped by the same close check as the modem scan.
    diagnostics_->Cancelled = discovery_->Cancelled;
    window.Hooks.DeveloperKey = [this](int key) { return DeveloperKey(key); };
}

TModemSetup::~TModemSetup()
{
    // The hook goes first: a key that arrives during teardown would otherwise reach modules that
    // are being freed.
    window_.Hooks.DeveloperKey = nullptr;
    diagnostics_.reset();
    wizard_.reset();
    logic_.reset();
    discovery_.reset();
    parse_.reset();
    fmQueryModem = nullptr;
    queryModem_.reset();
    fmNoModem = nullptr;
    noModem_.reset();
    progress_.reset();
}

bool TModemSetup::DeveloperKey(int key)
{
    // True tells the window that the key was used; any other key gets false and is left to the
    // window.
    switch (key) {
    case Qt::Key_3:
        queryModem_->show();
        queryModem_->raise();
        return true;
    case Qt::Key_4:
        // The coding choice is offered only when the codings were read again without failure.
        if (parse_->ReadModemCodings(true)) ChooseModemCoding();
        return true;
    case Qt::Key_7:
        noModem_->ShowNotice(0);
        return true;
    default:
        return false;
    }
}

}  // namespace qvr

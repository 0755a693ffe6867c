#pragma once
// Modem set-up against simulated modems on pseudo-terminals: a fresh program
// folder, the settings, the logger and the engine, with discovery, the
// capability parser and the wizard on top.

#include "app/SetupPrompts.h"
#include "audio/WaveFormat.h"
#include "engine/ModemEngine.h"
#include "log/Monitor.h"
#include "modemsim/ModemSim.h"
#include "profile/ProgramState.h"
#include "settings/SettingsStore.h"
#include "settings/config/IniFile.h"
#include "setup/CapabilityReader.h"
#include "setup/ModemDiscovery.h"
#include "setup/ModemWizard.h"
#include "setup/QueryMemo.h"
#include "support/ScriptedPrompts.h"
#include "support/TestHome.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace qvr::test {

// The installed-modem list a test gives.
class TGivenModemList final : public TInstalledModemList {
public:
    std::vector<TInstalledModem> List;
    std::vector<TInstalledModem> Modems() const override { return List; }
};

// The progress window's calls, one line each.
class TRecordedProgress final : public TDiscoveryProgress {
public:
    QStringList Events;
    void Begin(const QString& caption) override { Events << "begin " + caption; }
    void SetPosition(int percent) override { Events << QString::number(percent); }
    void End() override { Events << "end"; }
};

class SetupOnSimulator : public testing::Test {
protected:
    SetupOnSimulator() : monitor(home.File("Events.log"))
    {
        fmSettings = &settings;
        fmMonitor = &monitor;
        ModemParams = TModemParams{};
    }
    ~SetupOnSimulator() override
    {
        wizard.reset();
        discovery.reset();
        parse.reset();
        modem.reset();
        sims.clear();
        fmModem = nullptr;
        fmMonitor = nullptr;
        fmSettings = nullptr;
    }

    // A personality from the simulator's profiles, or a profile text based on them.
    static modemsim::TPersonality Personality(const QString& nameOrText)
    {
        const QStringList dirs{QStringLiteral(MODEMSIM_PROFILE_DIR)};
        if (!nameOrText.contains(QLatin1Char('\n'))) return modemsim::LoadPersonality(nameOrText, dirs);
        return modemsim::ParsePersonality(QStringLiteral("custom"), nameOrText, [&](const QString& base) {
            QFile f(QStringLiteral(MODEMSIM_PROFILE_DIR "/%1.profile").arg(base));
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
        });
    }

    // A simulated modem on COMn.
    modemsim::TModemSim& AddSim(int comNumber, const modemsim::TPersonality& personality,
                                const modemsim::TFaults& faults = {})
    {
        modemsim::TSimOptions o;
        o.personality = personality;
        o.faults = faults;
        o.linkPath = home.File(QStringLiteral("modem%1").arg(comNumber));
        sims.push_back(std::make_unique<modemsim::TModemSim>(std::move(o)));
        home.Ini().WriteString("Ports", QStringLiteral("COM%1").arg(comNumber), sims.back()->PortPath());
        return *sims.back();
    }

    // The set-up modules; `installed` is what the system lists.
    void MakeSetup(std::vector<TInstalledModem> installed = {})
    {
        given.List = std::move(installed);
        modem = std::make_unique<TfmModem>();
        fmModem = modem.get();
        parse = std::make_unique<TfmParse>(*modem, memo, messages);
        discovery = std::make_unique<TModemDiscovery>(*modem, given);
        wizard = std::make_unique<TModemWizard>(*modem, *parse, *discovery, messages);
    }

    // The wizard on the one modem the system lists, attached to COM1.
    TWizardOutcome SetUpOnCom1()
    {
        discovery->FindModems();
        return wizard->Confirm(1);
    }

    QString Modem(const char* key) const { return IniFile->ReadString("Modem", key, "<absent>"); }
    QString Param(const char* key) const { return IniFile->ReadString("Params", key, "<absent>"); }

    TTestHome home;
    TScriptedPrompts prompts;
    TSetupPrompts messages;  // as the program shows them
    TfmSettings settings{FormatDescription};
    TfmMonitor monitor;
    std::vector<std::unique_ptr<modemsim::TModemSim>> sims;
    TGivenModemList given;
    TPlainQueryMemo memo;
    std::unique_ptr<TfmModem> modem;
    std::unique_ptr<TfmParse> parse;
    std::unique_ptr<TModemDiscovery> discovery;
    std::unique_ptr<TModemWizard> wizard;
};

}  // namespace qvr::test

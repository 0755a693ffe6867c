#pragma once
// An engine on an in-memory port, with the settings, the logger and the
// caller-ID window it talks to (as a view of what it would show). The "modem" answers every command from a
// table (OK unless told otherwise) and the test feeds line events in the
// chunks it chooses.

#include "audio/WaveFormat.h"
#include "engine/CallerIdView.h"
#include "engine/ModemEngine.h"
#include "engine/serial/MemoryComPort.h"
#include "log/Monitor.h"
#include "profile/ProgramState.h"
#include "settings/SettingsStore.h"
#include "support/ScriptedPrompts.h"
#include "support/TestHome.h"

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>

namespace qvr::test {

class EngineFixture : public testing::Test {
protected:
    EngineFixture() : monitor(home.File("Events.log"))
    {
        fmSettings = &settings;
        fmMonitor = &monitor;
        settings.seTimeOut.SetValue(1);
        ModemParams = TModemParams{};
        ModemParams.Port = 1;
        ModemParams.ForCallerId = "at+vcid=1";
        ModemParams.DisCallerId = "at+vcid=0";
        auto p = std::make_unique<TMemoryComPort>();
        port = p.get();
        port->OnWrite = [this](const QByteArray& bytes) { Answer(bytes); };
        modem = std::make_unique<TfmModem>(std::move(p));
        fmModem = modem.get();
        callerId.Watch(*modem);
    }
    ~EngineFixture() override
    {
        modem.reset();
        fmMonitor = nullptr;
        fmSettings = nullptr;
    }

    void Answer(const QByteArray& bytes)
    {
        const QString command = QString::fromLatin1(bytes).trimmed();
        sent << command;
        const auto it = replies.find(command);
        const QByteArray reply = it == replies.end() ? QByteArray("\r\nOK\r\n") : it->second;
        if (!reply.isEmpty()) port->Feed(reply);
    }

    // Lets queued arrivals and timers run for `ms` milliseconds.
    static void Pump(int ms = 20)
    {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }

    void Open()
    {
        ASSERT_TRUE(modem->OpenPort(1, false));
        sent.clear();
    }

    // Log lines written after the session line.
    QStringList LogLines() const { return monitor.Lines().mid(1); }

    TTestHome home;
    TScriptedPrompts prompts;
    TfmSettings settings{FormatDescription};
    TfmMonitor monitor;
    TCallerIdView callerId;
    TMemoryComPort* port = nullptr;
    std::unique_ptr<TfmModem> modem;
    std::map<QString, QByteArray> replies;  // command -> what the modem sends back
    QStringList sent;
};

}  // namespace qvr::test

#pragma once
// A modem profile that records calls is worth more than whatever a new
// set-up run produces: the wizard keeps the files it rewrites (qvr.ini and
// Compressions.d) as they were, and puts them back when the modem it just
// set up could not record where the old one could.

#include <QByteArray>
#include <QString>

#include <optional>

namespace qvr {

// Why the profile in qvr.ini cannot record a call (no modem port, no voice
// features, no voice coding the program can decode, no codec format for
// it); empty when it can.
QString RecordingObstacle();

class TProfileSnapshot {
public:
    // Keeps qvr.ini and Compressions.d as they are now.
    static TProfileSnapshot Take();

    // The kept profile could record calls.
    bool CouldRecord() const { return couldRecord_; }
    // The kept profile's port.
    int Port() const { return port_; }

    // Puts both files back whole, re-reads qvr.ini, and loads the profile,
    // the voice features and the coding in use from them again. Raises
    // EIniFileError when a file cannot be written.
    void Restore() const;

private:
    QByteArray ini_;
    std::optional<QByteArray> codings_;  // none: there was no Compressions.d
    bool iniExisted_ = false;
    bool couldRecord_ = false;
    int port_ = 0;
};

}  // namespace qvr

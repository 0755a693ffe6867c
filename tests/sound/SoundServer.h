#pragma once
// What the tests on the real sound path share: whether the sound server
// runs (scripts/with-null-sink.sh starts one with a null sink), and a
// capture of what the null sink plays, taken from its monitor with parec.

#include "audio/output/SinkWaveOut.h"

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace qvr::test {

// Empty when the sound server answers; otherwise why not.
inline std::string NoSoundServer()
{
    const QString reason = qEnvironmentVariable("QVR_NO_SOUND_SERVER");
    if (!reason.isEmpty()) return reason.toStdString();
    if (!TSinkWaveOutSystem::ServerAvailable())
        return "no sound server answers: run these tests through scripts/with-null-sink.sh (ctest does)";
    return {};
}

#define QVR_REQUIRE_SOUND_SERVER()                                             \
    do {                                                                       \
        if (const std::string why = ::qvr::test::NoSoundServer(); !why.empty()) \
            GTEST_SKIP() << "no sound server: " << why;                        \
    } while (false)

// Records the null sink's monitor as 8 kHz 8-bit unsigned mono while it lives.
class TMonitorCapture {
public:
    TMonitorCapture()
    {
        parec_.start(QStringLiteral("parec"), {"--device=nullsink.monitor", "--format=u8", "--rate=8000",
                                               "--channels=1", "--raw", "--latency-msec=100"});
        started_ = parec_.waitForStarted(5000);
        // The recording stream needs a moment to be linked.
        QTest::qWait(400);
    }
    ~TMonitorCapture() { Stop(); }
    bool Started() const { return started_; }
    QByteArray Stop()
    {
        if (parec_.state() != QProcess::NotRunning) {
            parec_.terminate();
            parec_.waitForFinished(5000);
            captured_ += parec_.readAllStandardOutput();
        }
        return captured_;
    }

private:
    QProcess parec_;
    QByteArray captured_;
    bool started_ = false;
};

// Where `part` lies in `whole` and how well it matches there (Pearson
// correlation of the two over the part's length).
struct TMatch {
    qsizetype Offset = -1;
    double Correlation = 0;
};

inline TMatch FindIn(const QByteArray& whole, const QByteArray& part)
{
    TMatch best;
    const qsizetype n = part.size();
    if (n == 0 || whole.size() < n) return best;
    std::vector<double> p(static_cast<std::size_t>(n));
    double pMean = 0;
    for (qsizetype i = 0; i < n; ++i) pMean += std::uint8_t(part[i]);
    pMean /= n;
    double pNorm = 0;
    for (qsizetype i = 0; i < n; ++i) {
        p[std::size_t(i)] = std::uint8_t(part[i]) - pMean;
        pNorm += p[std::size_t(i)] * p[std::size_t(i)];
    }
    for (qsizetype at = 0; at + n <= whole.size(); ++at) {
        double sum = 0;
        double sumSq = 0;
        double dot = 0;
        for (qsizetype i = 0; i < n; ++i) {
            const double w = std::uint8_t(whole[at + i]);
            sum += w;
            sumSq += w * w;
            dot += w * p[std::size_t(i)];
        }
        const double wVar = sumSq - sum * sum / n;
        if (wVar <= 0 || pNorm <= 0) continue;
        const double c = dot / std::sqrt(wVar * pNorm);
        if (c > best.Correlation) best = {at, c};
    }
    return best;
}

// The index after the last sample that is not silence (128, within noise).
inline qsizetype SoundEnd(const QByteArray& audio, qsizetype from = 0)
{
    for (qsizetype i = audio.size(); i > from; --i) {
        if (std::abs(std::uint8_t(audio[i - 1]) - 128) > 3) return i;
    }
    return from;
}

}  // namespace qvr::test

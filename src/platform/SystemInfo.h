#pragma once
// What the diagnostics report says about the computer: the operating
// system's full product name and the first processor's name and clock rate.

#include <QString>

namespace qvr {

struct TProcessorInfo {
    QString Name;  // empty when the system does not say
    int Mhz = 0;   // 0 when the system does not say
};

// PRETTY_NAME of an os-release text (NAME when it has none), with its
// quoting removed; empty when neither is there.
QString ParseOsReleaseName(const QString& text);
// The first processor block of a /proc/cpuinfo text: its "model name" (or,
// on machines that have none, "Processor", "cpu model" or "cpu") and its
// "cpu MHz" rounded to whole megahertz.
TProcessorInfo ParseCpuInfo(const QString& text);

// From /etc/os-release (or /usr/lib/os-release); "Linux" when neither names
// the system.
QString OperatingSystemName();
// From /proc/cpuinfo (the architecture's name where it names no processor);
// the clock rate from cpufreq where cpuinfo has none.
TProcessorInfo FirstProcessor();

}  // namespace qvr

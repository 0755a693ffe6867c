// The computer as the diagnostics header names it, read from os-release and
// /proc/cpuinfo texts.

#include "platform/SystemInfo.h"

#include <gtest/gtest.h>

using namespace qvr;

TEST(SystemInfo, TheFullProductNameComesFromPrettyNameWithItsQuotingRemoved)
{
    // Each case pairs an os-release text with the name it must give: double, single and no
    // quoting, backslash escapes inside double quotes, a commented-out PRETTY_NAME that is skipped
    // so NAME is used instead, a text with neither key (empty name) and an empty text.
    const struct {
        const char* text;
        const char* name;
    } cases[] = {
        {"NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n",
         "Debian GNU/Linux 12 (bookworm)"},
        {"PRETTY_NAME='Fedora Linux 40 (Workstation Edition)'", "Fedora Linux 40 (Workstation Edition)"},
        {"PRETTY_NAME=Alpine", "Alpine"},
        {"PRETTY_NAME=\"A \\\"quoted\\\" \\\\ \\$name\"", "A \"quoted\" \\ $name"},
        {"# PRETTY_NAME=\"commented out\"\nNAME=Arch", "Arch"},
        {"ID=debian\n", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        // Streaming the input text after the check names the failing case in the test output.
        EXPECT_EQ(ParseOsReleaseName(QString::fromUtf8(c.text)), QString::fromUtf8(c.name)) << c.text;
    }
}

TEST(SystemInfo, TheFirstProcessorsNameAndWholeMegahertz)
{
    // Only the first processor counts, so the second block's "Other CPU" and 1000 MHz must be
    // ignored.
    const QString twoCores = QStringLiteral(
        "processor\t: 0\nvendor_id\t: AuthenticAMD\nmodel name\t: AMD EPYC 7B13\ncpu MHz\t\t: 2449.5\n\n"
        "processor\t: 1\nmodel name\t: Other CPU\ncpu MHz\t\t: 1000.000\n");
    TProcessorInfo p = ParseCpuInfo(twoCores);
    EXPECT_EQ(p.Name, "AMD EPYC 7B13");
    // 2449.5 MHz gives 2450, so the clock rate is rounded to the nearest whole megahertz; cutting
    // off the fraction would give 2449.
    EXPECT_EQ(p.Mhz, 2450);

    // ARM boards name the processor otherwise and give no clock rate.
    p = ParseCpuInfo(QStringLiteral("Processor\t: ARMv7 Processor rev 4 (v7l)\nprocessor\t: 0\nBogoMIPS\t: 38.40\n"));
    EXPECT_EQ(p.Name, "ARMv7 Processor rev 4 (v7l)");
    EXPECT_EQ(p.Mhz, 0);

    // Empty input gives an empty name and zero megahertz rather than failing.
    p = ParseCpuInfo(QString());
    EXPECT_EQ(p.Name, "");
    EXPECT_EQ(p.Mhz, 0);
}

TEST(SystemInfo, ThisComputerHasANameAndAProcessor)
{
    // This reads the machine running the test, so only non-empty values can be required.
    EXPECT_FALSE(OperatingSystemName().isEmpty());
    EXPECT_FALSE(FirstProcessor().Name.isEmpty());
}

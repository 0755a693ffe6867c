/*
 * Checks ParseCommandLine, which turns an argument list (program name first) into TStartOptions,
 * and checks UsageText. A table covers each option in its separate and '=' forms, the first plain
 * argument, and Qt's own options, which are passed over together with their values. It also covers
 * the error texts for unknown options and for missing values. A second test shows
 * --import-contacts collecting files up to the next option.
 */
#include "platform/AppFolder.h"

#include <gtest/gtest.h>

using namespace qvr;

namespace {

TEST(CommandLine, OptionsAndTheFirstArgument)
{
    struct Case {
        QStringList args;
        QString home, argument1, setupPort, error;
        bool setup, help, version;
    };
    // A null QString stands for a field that the case expects to stay unset.
    const QString none;
    for (const Case& c : {
             // Only the first plain argument is kept, so 'extra' is dropped. --setup-modem takes
             // the next word as its port unless that word is an option, -h sets Help like --help,
             // and an error leaves Argument1 unset.
             Case{{}, none, none, none, none, false, false, false},
             Case{{"STARTUP"}, none, "STARTUP", none, none, false, false, false},
             Case{{"--home", "/d", "ONIDE", "extra"}, "/d", "ONIDE", none, none, false, false, false},
             Case{{"--home=/d"}, "/d", none, none, none, false, false, false},
             Case{{"--setup-modem", "COM3"}, none, none, "COM3", none, true, false, false},
             Case{{"--setup-modem", "--home", "/d"}, "/d", none, none, none, true, false, false},
             Case{{"--setup-modem=com2"}, none, none, "com2", none, true, false, false},
             Case{{"--help"}, none, none, none, none, false, true, false},
             Case{{"-h", "--version"}, none, none, none, none, false, true, true},
             // Qt's own options go to the application object, values included.
             Case{{"-platform", "offscreen", "-reverse", "STARTUP"}, none, "STARTUP", none, none, false, false, false},
             Case{{"--style", "fusion"}, none, none, none, none, false, false, false},
             Case{{"--frobnicate", "STARTUP"}, none, none, none, "unknown option '--frobnicate'", false, false, false},
             Case{{"-x"}, none, none, none, "unknown option '-x'", false, false, false},
             Case{{"--home"}, none, none, none, "--home needs a folder", false, false, false},
             Case{{"--import-contacts"}, none, none, none, "--import-contacts needs a file", false, false, false},
         }) {
        // The program name is prepended as it would be in argv, and the joined arguments label
        // each failure.
        const TStartOptions o = ParseCommandLine(QStringList{"qvr"} + c.args);
        const std::string at = c.args.join(' ').toStdString();
        EXPECT_EQ(o.Home, c.home) << at;
        EXPECT_EQ(o.Argument1, c.argument1) << at;
        EXPECT_EQ(o.SetupModem, c.setup) << at;
        EXPECT_EQ(o.SetupPort, c.setupPort) << at;
        EXPECT_EQ(o.Help, c.help) << at;
        EXPECT_EQ(o.Version, c.version) << at;
        EXPECT_EQ(o.Error, c.error) << at;
    }
}

TEST(CommandLine, ImportContactsTakesEveryFileUpToTheNextOption)
{
    const TStartOptions o =
        ParseCommandLine({"qvr", "--import-contacts", "a.vcf", "b.csv", "--home", "/d", "STARTUP"});
    EXPECT_EQ(o.ImportContacts, (QStringList{"a.vcf", "b.csv"}));
    EXPECT_EQ(o.Home, QStringLiteral("/d"));
    EXPECT_EQ(o.Argument1, QStringLiteral("STARTUP"));
    EXPECT_EQ(o.Error, QString());
}

TEST(CommandLine, TheUsageNamesEveryOption)
{
    // STARTUP and ONIDE are first arguments rather than options, but the usage must name them too.
    for (const char* option : {"--home", "--setup-modem", "--import-contacts", "STARTUP", "ONIDE", "--help", "--version"})
        EXPECT_TRUE(UsageText().contains(QLatin1String(option))) << option;
}

}  // namespace

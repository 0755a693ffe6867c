/*
 * Checks the mapping between COM numbers and device paths: built-in defaults for COM1 to COM16,
 * overrides from the [Ports] section of the test home's ini file, and the reverse lookup from a
 * device path to its number.
 */
#include "engine/serial/PortMap.h"
#include "support/TestHome.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace qvr;

namespace {

// Defaults run in blocks: COM1-4 are ttyACM0-3, COM5-8 ttyUSB0-3 and COM9-16 ttyS0-7; any other
// number maps to an empty path.
TEST(PortMap, DefaultsCoverCom1ToCom16)
{
    const struct {
        int com;
        const char* device;
    } rows[] = {{1, "/dev/ttyACM0"}, {4, "/dev/ttyACM3"}, {5, "/dev/ttyUSB0"}, {8, "/dev/ttyUSB3"},
                {9, "/dev/ttyS0"},   {16, "/dev/ttyS7"},  {0, ""},             {17, ""}, {-1, ""}};
    for (const auto& row : rows) EXPECT_EQ(ComPortDevice(nullptr, row.com), QString(row.device)) << row.com;
}

TEST(PortMap, PortsSectionOverridesAnyNumberInAnyCase)
{
    test::TTestHome home;
    home.Ini().WriteString("ports", "com3", "/dev/serial/by-id/usb-Voice-if00");
    home.Ini().WriteString("Ports", "COM20", "/tmp/modem");
    home.Ini().WriteString("Ports", "COM2", "   ");
    EXPECT_EQ(ComPortDevice(3), "/dev/serial/by-id/usb-Voice-if00");
    EXPECT_EQ(ComPortDevice(20), "/tmp/modem");
    EXPECT_EQ(ComPortDevice(2), "/dev/ttyACM1");  // an empty value keeps the default
    EXPECT_EQ(ComPortDevice(1), "/dev/ttyACM0");
}

TEST(PortMap, DeviceToNumberFollowsLinks)
{
    test::TTestHome home;
    const QString target = home.File("node");
    const QString link = home.File("link");
    QFile(target).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(target, link));
    home.Ini().WriteString("Ports", "COM6", link);
    // Links are resolved, so both the node and the link find COM6; ttyS2 is the third of the COM9
    // block, giving 11.
    EXPECT_EQ(ComNumberOfDevice(&home.Ini(), target), 6);
    EXPECT_EQ(ComNumberOfDevice(&home.Ini(), link), 6);
    EXPECT_EQ(ComNumberOfDevice(&home.Ini(), "/dev/ttyS2"), 11);
    EXPECT_EQ(ComNumberOfDevice(&home.Ini(), "/dev/ttyUSB1"), 0);  // COM6 is mapped elsewhere
    EXPECT_EQ(ComNumberOfDevice(nullptr, "/dev/ttyUSB1"), 6);
    EXPECT_EQ(ComNumberOfDevice(nullptr, "/dev/null"), 0);
}

}  // namespace

// Test entry: the QApplication exists only when tests run, not when ctest
// lists them.

#include <QApplication>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

int main(int argc, char** argv)
{
    bool listing = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--gtest_list_tests", 18) == 0) listing = true;
    }
    testing::InitGoogleTest(&argc, argv);
    std::unique_ptr<QApplication> app;
    if (!listing) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        // Tests play on the virtual sound card (programs they start too),
        // unless a test puts another sound system in place.
        if (qEnvironmentVariableIsEmpty("QVR_AUDIO_OUTPUT")) qputenv("QVR_AUDIO_OUTPUT", "virtual");
        // Discovery sees the modems a test lists, not the machine's USB
        // devices (programs they start too): none unless a test says so.
        if (qEnvironmentVariableIsEmpty("QVR_MODEM_LIST")) qputenv("QVR_MODEM_LIST", "/dev/null");
        app = std::make_unique<QApplication>(argc, argv);
        app->setQuitOnLastWindowClosed(false);
    }
    return RUN_ALL_TESTS();
}

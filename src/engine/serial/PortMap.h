#pragma once
// Port numbers (COMn) and the devices they stand for. The key COMn of the
// [Ports] section of qvr.ini names the device when present; otherwise
// COM1-COM4 are /dev/ttyACM0-3 (USB modems), COM5-COM8 /dev/ttyUSB0-3 and
// COM9-COM16 /dev/ttyS0-7.

#include <QString>

namespace qvr {

class TIniFile;

constexpr int MaxComNumber = 16;

// The built-in map alone; empty outside COM1-COM16.
QString DefaultComPortDevice(int comNumber);

// The device of COMn in `ini` (may be null: the built-in map). Empty when the
// number names no device.
QString ComPortDevice(const TIniFile* ini, int comNumber);
// The same with the program's configuration file.
QString ComPortDevice(int comNumber);

// The number whose device is `devicePath` (a link and its target count as the
// same device), looking at COM1-COM16; 0 when none maps to it.
int ComNumberOfDevice(const TIniFile* ini, const QString& devicePath);

}  // namespace qvr

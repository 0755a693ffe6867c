/*
 * Lists the USB modems by walking udev's tty devices and keeping those whose USB interface is
 * communications class with the abstract control model subclass. Each one kept gets a name built
 * from vendor and model text, or its device node if there is none. It is attached to COMn when the
 * port map gives the node a number, and to the node itself otherwise. All three kinds of udev
 * handle are released through TUdevPtr. A failure while setting up the enumeration gives an empty
 * list.
 */
#include "setup/InstalledModems.h"

#include "engine/serial/PortMap.h"
#include "profile/ProgramState.h"

#include <libudev.h>

#include <memory>

namespace qvr {

namespace {

// One overload for each udev handle type, so the single TUdevPtr template frees all three.
struct TUdevFree {
    void operator()(udev* u) const { udev_unref(u); }
    void operator()(udev_enumerate* e) const { udev_enumerate_unref(e); }
    void operator()(udev_device* d) const { udev_device_unref(d); }
};
template <typename T>
using TUdevPtr = std::unique_ptr<T, TUdevFree>;

// A null C string gives an empty QString, so a missing attribute and a blank one are treated
// alike.
QString Text(const char* s)
{
    return s ? QString::fromUtf8(s).trimmed() : QString();
}

// The first of the device's own string, the hardware database's name and
// udev's plain identifier that is there.
QString Describe(udev_device* tty, udev_device* usb, const char* attribute, const char* database, const char* plain)
{
    // The USB device's own attribute is tried first, then the hardware database, then udev's
    // identifier. In that identifier underscores become spaces, so "Acme_Modem" reads "Acme
    // Modem".
    QString text = usb ? Text(udev_device_get_sysattr_value(usb, attribute)) : QString();
    if (text.isEmpty()) text = Text(udev_device_get_property_value(tty, database));
    if (text.isEmpty()) text = Text(udev_device_get_property_value(tty, plain)).replace(QLatin1Char('_'), QLatin1Char(' '));
    return text;
}

}  // namespace

std::vector<TInstalledModem> TUdevModemList::Modems() const
{
    std::vector<TInstalledModem> modems;
    const TUdevPtr<udev> u(udev_new());
    if (!u) return modems;
    const TUdevPtr<udev_enumerate> e(udev_enumerate_new(u.get()));
    // The checks short-circuit, so scanning only happens on an enumerator that was created and
    // filtered to tty.
    if (!e || udev_enumerate_add_match_subsystem(e.get(), "tty") < 0 || udev_enumerate_scan_devices(e.get()) < 0)
        return modems;
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(e.get()))
    {
        const TUdevPtr<udev_device> tty(udev_device_new_from_syspath(u.get(), udev_list_entry_get_name(entry)));
        if (!tty) continue;
        const QString node = Text(udev_device_get_devnode(tty.get()));
        // Parents belong to the child device: they are not unreferenced here.
        udev_device* iface = udev_device_get_parent_with_subsystem_devtype(tty.get(), "usb", "usb_interface");
        // A tty with no device node, or with no USB interface above it, is skipped.
        if (node.isEmpty() || !iface) continue;
        // Communications class (02), abstract control model (02): a modem's interface.
        if (Text(udev_device_get_sysattr_value(iface, "bInterfaceClass")) != QLatin1String("02") ||
            Text(udev_device_get_sysattr_value(iface, "bInterfaceSubClass")) != QLatin1String("02"))
            continue;
        udev_device* usb = udev_device_get_parent_with_subsystem_devtype(tty.get(), "usb", "usb_device");
        const QString vendor = Describe(tty.get(), usb, "manufacturer", "ID_VENDOR_FROM_DATABASE", "ID_VENDOR");
        const QString model = Describe(tty.get(), usb, "product", "ID_MODEL_FROM_DATABASE", "ID_MODEL");
        TInstalledModem m;
        // trimmed drops the joining space when vendor or model is empty. If both are empty, the
        // node is used as the name.
        m.FriendlyName = (vendor + QLatin1Char(' ') + model).trimmed();
        if (m.FriendlyName.isEmpty()) m.FriendlyName = node;
        const int com = ComNumberOfDevice(IniFile, node);
        m.AttachedTo = com > 0 ? QStringLiteral("COM%1").arg(com) : node;
        modems.push_back(m);
    }
    return modems;
}

}  // namespace qvr

// The printer list and the printer selection saved in the registry.
#include "xenumprinters.h"

#include <QPrinterInfo>

#include "htmlmessagebox.h"

namespace {

vell::VLString fromQt(const QString& text)
{
    return vell::VLString(text.toStdU16String());
}

std::vector<XPrinterInfo> systemPrinters()
{
    std::vector<XPrinterInfo> printers;
    // A print queue is both the printer and where its jobs go: its name is also its port.
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters())
        printers.emplace_back(fromQt(info.printerName()), fromQt(info.location()), vell::VLString(),
                              fromQt(info.printerName()));
    return printers;
}

const vell::VLString kName("PrinterName");
const vell::VLString kSpooler("Spooler");
const vell::VLString kPort("Port");
const vell::VLString kLandscape("Landscape");

} // namespace

XEnumPrinters::XEnumPrinters() : XEnumPrinters(systemPrinters)
{
}

XEnumPrinters::XEnumPrinters(Lister lister) : m_lister(std::move(lister))
{
    m_warn = [](const vell::VLString& text) { HtmlMessageBox(text, 0, 0, 10.0); };
    ReadLocalPrinters();
}

void XEnumPrinters::ReadLocalPrinters()
{
    if (m_lister)
        m_printers = m_lister();
}

const XPrinterInfo* XEnumPrinters::GetPrinterInfo(int index) const noexcept
{
    if (index < 0 || index >= GetPrinterCount())
        return nullptr;
    return &m_printers[size_t(index)];
}

int XEnumPrinters::find(const vell::VLString& name) const noexcept
{
    for (int i = 0; i < GetPrinterCount(); ++i) {
        if (m_printers[size_t(i)].name() == name)
            return i;
    }
    return -1;
}

bool XEnumPrinters::SetNewPrinter(PrinterSelection& selection, int index) const
{
    const XPrinterInfo* info = GetPrinterInfo(index);
    return info && SetNewPrinter(selection, info->name(), vell::VLString(kPrinterDriverTag), info->port());
}

bool XEnumPrinters::SetNewPrinter(PrinterSelection& selection, const vell::VLString& device,
                                  const vell::VLString& driver, const vell::VLString& port) const
{
    if (find(device) < 0)
        return false;
    selection.name = device;
    selection.driver = driver;
    selection.port = port;
    return true;
}

bool XEnumPrinters::SetPrintOrientation(PrinterSelection& selection, int orientation)
{
    if (!selection.isValid() || (orientation != 1 && orientation != 2))
        return false;
    selection.orientation = orientation;
    return true;
}

bool XEnumPrinters::SavePrinterSelection(const PrinterSelection& selection, const vell::VLString& key,
                                         VLRegistryHive hive)
{
    if (!selection.isValid())
        return false;
    const int orientation = selection.orientation == 2 ? 2 : 1;
    return vl_registry_setString(hive, key, kName, selection.name) == VL_STATUS_SUCCESS &&
           vl_registry_setString(hive, key, kSpooler, selection.driver) == VL_STATUS_SUCCESS &&
           vl_registry_setString(hive, key, kPort, selection.port) == VL_STATUS_SUCCESS &&
           vl_registry_setInteger(hive, key, kLandscape, orientation) == VL_STATUS_SUCCESS;
}

bool XEnumPrinters::RestorePrinterSelection(PrinterSelection& selection, const vell::VLString& key,
                                            VLRegistryHive hive) const
{
    const vell::VLString name = vl_registry_getString(hive, key, kName);
    const vell::VLString driver = vl_registry_getString(hive, key, kSpooler);
    const vell::VLString port = vl_registry_getString(hive, key, kPort);
    const int orientation = vl_registry_getInteger(hive, key, kLandscape, 1);
    if (name.isEmpty() || driver.isEmpty() || port.isEmpty())
        return false;
    if (!SetNewPrinter(selection, name, driver, port)) {
        if (m_warn)
            m_warn(vell::VLString(kPrinterGoneWarning));
        return false;
    }
    SetPrintOrientation(selection, orientation);
    return true;
}

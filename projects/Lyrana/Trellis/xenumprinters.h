/* The machine's printers (from the print system; without a print server the list is empty,
 * which is no error) and a printer selection: choosing one, its orientation, and saving it to
 * and restoring it from the registry. Names are UTF-8 throughout, so a printer with a
 * non-ASCII name is found again. The list and the warning are injectable for tests.
 * An XEnumPrinters belongs to the thread that made it; the warning is shown on the UI thread. */
#ifndef TRELLIS_XENUMPRINTERS_H
#define TRELLIS_XENUMPRINTERS_H

#include <functional>
#include <vector>

#include <vellrt/vlregistry.h>
#include <vellrt/vlstring.h>

class XPrinterInfo {
public:
    XPrinterInfo() = default;
    XPrinterInfo(const vell::VLString& name, const vell::VLString& location, const vell::VLString& share,
                 const vell::VLString& port)
        : m_name(name), m_location(location), m_share(share), m_port(port)
    {
    }
    const vell::VLString& name() const noexcept { return m_name; }
    const vell::VLString& location() const noexcept { return m_location; }
    const vell::VLString& share() const noexcept { return m_share; }
    const vell::VLString& port() const noexcept { return m_port; }

private:
    vell::VLString m_name;
    vell::VLString m_location;
    vell::VLString m_share;
    vell::VLString m_port;
};

/* A chosen printer: what is saved and restored. Orientation 1 portrait, 2 landscape. */
struct PrinterSelection {
    vell::VLString name;
    vell::VLString driver;
    vell::VLString port;
    int orientation = 1;

    bool isValid() const noexcept { return !name.isEmpty(); }
};

/* The driver tag of printers of the print system. */
inline constexpr const char* kPrinterDriverTag = "cups";

/* Shown when a saved printer is gone. */
inline constexpr const char* kPrinterGoneWarning =
    "Warning : Unable to re-select your preferred printer\nas it is no longer available. The system default "
    "printer\nwill be used.";

class XEnumPrinters {
public:
    using Lister = std::function<std::vector<XPrinterInfo>()>;
    using WarningSink = std::function<void(const vell::VLString&)>;

    /* Reads the print system's printers. */
    XEnumPrinters();
    /* Reads the printers lister gives. */
    explicit XEnumPrinters(Lister lister);
    virtual ~XEnumPrinters() = default;

    /* Reads the list again (a failed read leaves it as it was). */
    void ReadLocalPrinters();
    int GetPrinterCount() const noexcept { return int(m_printers.size()); }
    /* Null outside 0 .. count - 1. */
    const XPrinterInfo* GetPrinterInfo(int index) const noexcept;
    /* The index of the printer of that exact name; -1 when none. */
    int find(const vell::VLString& name) const noexcept;

    /* Selects the listed printer; false (selection unchanged) for an invalid index. */
    bool SetNewPrinter(PrinterSelection& selection, int index) const;
    /* Selects a printer by name, keeping the orientation; false (unchanged) when no listed
     * printer has that name. */
    bool SetNewPrinter(PrinterSelection& selection, const vell::VLString& device, const vell::VLString& driver,
                       const vell::VLString& port) const;
    /* Orientation 1 or 2 into a valid selection; false otherwise. */
    static bool SetPrintOrientation(PrinterSelection& selection, int orientation);
    /* Writes "PrinterName", "Spooler", "Port" and "Landscape" under key; false and nothing
     * written without a printer or when the registry refuses. */
    static bool SavePrinterSelection(const PrinterSelection& selection, const vell::VLString& key,
                                     VLRegistryHive hive);
    /* Restores a saved selection when its printer still exists. False silently when nothing
     * was saved; false with the warning when the printer is gone. */
    bool RestorePrinterSelection(PrinterSelection& selection, const vell::VLString& key, VLRegistryHive hive) const;

    /* Replaces the message box that shows the warning. */
    void setWarningSink(WarningSink sink) { m_warn = std::move(sink); }

private:
    Lister m_lister;
    std::vector<XPrinterInfo> m_printers;
    WarningSink m_warn;
};

#endif

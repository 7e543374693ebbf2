// libFuzzer target for receipt printer model files: any file content either loads as a model
// or is refused with a status, and a loaded model drives every printer function into a file.
// The command text reader is fuzzed on the same bytes.
#include "../../../platform/vellrt/fuzz/fuzztempfile.h"

#include <Hearth/receiptprinter.h>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fuzzsupport::ScratchFile model(".ini");
    static const fuzzsupport::ScratchFile output(".prn");
    const vell::VLString modelPath(model.write(data, size));

    util::VLReceiptPrinter printer;
    const vl_status status =
        printer.open(vell::VLString(output.path()), modelPath, util::VLReceiptPrinter::kKindOutputFile);
    if (status == VL_STATUS_SUCCESS) {
        printer.width(false);
        printer.width(true);
        printer.setFont("bold,wide,italic,underline,reverse,high,condensed");
        printer.write("Total 12.50\n");
        printer.setFont("standard");
        printer.bold(true);
        printer.condensed(true);
        printer.width();
        printer.cutPaper(true);
        printer.cutPaper(false);
        printer.openCashDrawer();
        printer.clear();
        if (printer.close() != VL_STATUS_SUCCESS)
            std::abort();
    } else if (status != VL_STATUS_PARSE_ERROR || printer.isOpen()) {
        std::abort();
    }

    const vell::VLString text = vell::VLString::fromUtf8(reinterpret_cast<const char*>(data), size);
    util::VLReceiptPrinterCmd strict;
    if (util::VLReceiptPrinterCmd::parse(text, strict)
        && (strict.length() < 1 || strict.length() > util::VLReceiptPrinterCmd::kMaxBytes))
        std::abort();
    const util::VLReceiptPrinterCmd lenient(text);
    if (lenient.length() < 0 || lenient.length() > util::VLReceiptPrinterCmd::kMaxBytes)
        std::abort();
    return 0;
}

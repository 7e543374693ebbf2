/* Interleaved 2 of 5: digits in pairs, the first of each pair in the bars and the second in
 * the spaces, between a narrow start and a wide-bar stop. No check digit. */
#ifndef TRELLIS_BARCODE_BARCODEI2OF5_H
#define TRELLIS_BARCODE_BARCODEI2OF5_H

#include <Trellis/barcode/barcode.h>

class BarcodeI2of5 : public Barcode {
public:
    BarcodeI2of5() noexcept = default;
    BarcodeI2of5(const BarcodeI2of5&) noexcept = default;
    BarcodeI2of5& operator=(const BarcodeI2of5&) noexcept = default;
    ~BarcodeI2of5() override = default;

    /* Takes an even number of digits; fails on any other character and on an odd count (the
     * symbology has no place for a lone digit; callers pad with a leading "0"). */
    bool Encode(const vell::VLString& text) override;

private:
    int P_GetNarrorWideBarSpaceI2of5(int position, int pair) noexcept;
};

#endif

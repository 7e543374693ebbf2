/* EAN-13: start guard, six left digits in the odd and even sets by the first digit's parity
 * pattern, middle guard, five right digits and the check digit, end guard; 95 modules. */
#ifndef TRELLIS_BARCODE_BARCODEEAN13_H
#define TRELLIS_BARCODE_BARCODEEAN13_H

#include <Trellis/barcode/barcode.h>

class BarcodeEan13 : public Barcode {
public:
    BarcodeEan13() noexcept = default;
    BarcodeEan13(const BarcodeEan13&) noexcept = default;
    BarcodeEan13& operator=(const BarcodeEan13&) noexcept = default;
    ~BarcodeEan13() override = default;

    /* Takes exactly 12 digits (the check digit is computed), or 13 whose last is the right
     * check digit. Fails on anything else: a padded or cut number would scan as another one. */
    bool Encode(const vell::VLString& text) override;

    /* The check digit of the first 12 digits of digits (ASCII). */
    static int P_GetCheckSumDigit(const char* digits) noexcept;

private:
    /* The parity pattern of the first digit: bit 5 - i set when left digit i + 2 is even. */
    static int P_GetCountryCode(int firstDigit) noexcept;
    int P_GetLeftOddParity(int position, int digit) noexcept;
    int P_GetLeftEvenParity(int position, int digit) noexcept;
    int P_GetRightPattern(int position, int digit) noexcept;
};

#endif

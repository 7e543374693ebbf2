/* Code 93, full ASCII: 9 modules per value, the characters outside the basic set as a shift
 * value and a letter, the two check characters C and K, and the stop with its termination bar.
 * All modules are narrow. */
#ifndef TRELLIS_BARCODE_BARCODE93_H
#define TRELLIS_BARCODE_BARCODE93_H

#include <vector>

#include <Trellis/barcode/barcode.h>

class Barcode93 : public Barcode {
public:
    Barcode93() noexcept = default;
    Barcode93(const Barcode93&) noexcept = default;
    Barcode93& operator=(const Barcode93&) noexcept = default;
    ~Barcode93() override = default;

    /* Takes every character from 0 to 127; fails on others. */
    bool Encode(const vell::VLString& text) override;

private:
    int P_GetBarSpace93(int position, int value) noexcept;
    /* Appends the one or two values of an ASCII code; false for a code above 127. */
    static bool P_AscIItoCode93Sequence(unsigned char code, std::vector<int>& values);
    int P_GetCheckDigits(int position, std::vector<int>& values) noexcept;
};

#endif

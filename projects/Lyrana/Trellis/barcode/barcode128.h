/* Code 128 in sets A, B and C: 11 modules per symbol, a modulo-103 check symbol and the stop
 * symbol. Text characters 195 to 202 stand for the function symbols (values 95 to 102: 196
 * FNC3, 197 FNC2, 198 SHIFT, 199 CODE C, 200 CODE B / FNC4, 201 CODE A / FNC4, 202 FNC1). */
#ifndef TRELLIS_BARCODE_BARCODE128_H
#define TRELLIS_BARCODE_BARCODE128_H

#include <Trellis/barcode/barcode.h>

class Barcode128 : public Barcode {
public:
    enum Barcode128Type { SetA = 0, SetB = 1, SetC = 2 };

    explicit Barcode128(Barcode128Type startSet = SetA) noexcept : m_type(startSet) {}
    Barcode128(const Barcode128&) noexcept = default;
    Barcode128& operator=(const Barcode128&) noexcept = default;
    ~Barcode128() override = default;

    Barcode128Type type() const noexcept { return m_type; }

    /* Starts in the start set. Sets A and B take one character per symbol (set A: codes 0 to
     * 95, set B: 32 to 126, both: the function characters; after SHIFT the next character is
     * read in the other set). Set C takes two digits per symbol; 201 and 200 change to sets A
     * and B, 202 writes FNC1, and a last digit without a partner goes to set B. Fails on any
     * other character, and when the symbol outgrows the module array. */
    bool Encode(const vell::VLString& text) override;

    /* The value of the check symbol for the start value and data values. */
    static int GetCheckDigit(int startValue, const int* values, int count) noexcept;

private:
    int P_GetBarSpace128(int position, int value) noexcept;

    Barcode128Type m_type;
};

#endif

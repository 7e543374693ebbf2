/* Code 39: "*" start and stop around the text, five bars and four spaces per character, each
 * narrow or wide, and a narrow gap after every character. No check character. */
#ifndef TRELLIS_BARCODE_BARCODE39_H
#define TRELLIS_BARCODE_BARCODE39_H

#include <Trellis/barcode/barcode.h>

class Barcode39 : public Barcode {
public:
    Barcode39() noexcept = default;
    Barcode39(const Barcode39&) noexcept = default;
    Barcode39& operator=(const Barcode39&) noexcept = default;
    ~Barcode39() override = default;

    /* Takes 0-9, A-Z (lower case is encoded as upper case), "-", ".", the blank, "$", "/",
     * "+" and "%". Fails on any other character, "*" included: inside the text it would read
     * as the end of the symbol. */
    bool Encode(const vell::VLString& text) override;

private:
    int P_GetNarrowWideBarSpace39(int position, char c) noexcept;
};

#endif

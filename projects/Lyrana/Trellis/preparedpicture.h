/* A picture prepared for the screens: its bytes as they go to a display (a file's own bytes, or
 * the picture encoded again at the size the displays need) and its pixels, which are decoded
 * from those bytes when it is drawn. The pixels of all prepared pictures together are kept
 * within one budget: those drawn least recently are let go (and decoded again at their next
 * draw), so that a playlist of hundreds of photos keeps only their compressed bytes.
 *
 * Threads: every operation is thread-safe; the bytes never change once made. */
#ifndef TRELLIS_PREPAREDPICTURE_H
#define TRELLIS_PREPAREDPICTURE_H

#include <Trellis/imagebase.h>

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace trellis {

class PreparedPicture final : public ImageBase::PixelSource,
                              public std::enable_shared_from_this<PreparedPicture> {
public:
    /* The pixels of every prepared picture together are kept within this many bytes (one
     * picture's at least, however large). */
    static constexpr std::size_t kDefaultPixelBudgetBytes = std::size_t(96) << 20;

    /* bytes: the picture as it goes to a display; pixels: the picture decoded from them, kept
     * until the budget needs the room (may be null: decoded at the first draw). */
    static std::shared_ptr<PreparedPicture> make(std::vector<std::uint8_t> bytes, QImage pixels);
    ~PreparedPicture() override;
    PreparedPicture(const PreparedPicture&) = delete;
    PreparedPicture& operator=(const PreparedPicture&) = delete;

    const std::vector<std::uint8_t>& bytes() const noexcept { return m_bytes; }
    /* The pixels, decoded again when they were let go. */
    QImage pixels() const override;
    /* Whether the pixels are held now (tests). */
    bool holdsPixels() const;
    /* The pixels when they are held now, else a null image: never decodes. */
    QImage heldPixels() const;

    /* The budget of all prepared pictures' pixels, and the bytes held now. */
    static void setPixelBudget(std::size_t bytes);
    static std::size_t pixelBudget();
    static std::size_t heldPixelBytes();

private:
    explicit PreparedPicture(std::vector<std::uint8_t> bytes);
    // Lets the pixels go (the budget's call); the next pixels() decodes them again.
    void letGo() const;

    friend class PixelBudget;
    const std::vector<std::uint8_t> m_bytes;
    mutable std::mutex m_mutex; // guards m_pixels
    mutable QImage m_pixels;
};

} // namespace trellis

#endif

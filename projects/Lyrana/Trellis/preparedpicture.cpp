// Prepared pictures: their bytes, their pixels decoded when drawn, and the one budget of all
// their pixels.
#include "preparedpicture.h"

#include <Trellis/internal/imageload.h>

#include <QByteArray>

#include <list>
#include <unordered_map>
#include <utility>

namespace trellis {

// The pixels held, the most recently drawn first. Its lock is never held while a picture's is:
// the pictures whose pixels must go are let go after it was released.
class PixelBudget {
public:
    static PixelBudget& instance()
    {
        // Never destroyed: pictures held by the process's image cache go after every static.
        static PixelBudget* const budget = new PixelBudget;
        return *budget;
    }

    // picture was drawn with pixels of bytes: it goes first, and the least recently drawn
    // beyond the budget let their pixels go.
    void drawn(const std::shared_ptr<const PreparedPicture>& picture, std::size_t bytes)
    {
        // Declared outside the locked block because these may become the last references:
        // destroying a picture calls forget(), which takes m_mutex again.
        std::vector<std::shared_ptr<const PreparedPicture>> beyond;
        {
            std::lock_guard lock(m_mutex);
            if (const auto found = m_index.find(picture.get()); found != m_index.end()) {
                // The old size comes off here and the new one is added below, so a picture drawn
                // repeatedly is counted once.
                m_bytes -= found->second->bytes;
                found->second->bytes = bytes;
                // splice() moves the node without invalidating iterators, so the index entry stays
                // right.
                m_order.splice(m_order.begin(), m_order, found->second);
            } else {
                m_order.push_front(Held{picture, bytes});
                m_index.emplace(picture.get(), m_order.begin());
            }
            m_bytes += bytes;
            // The front entry, just drawn, is never dropped, even if it alone exceeds the budget.
            // With the default of 100,663,296 bytes, twelve pictures of 8,294,400 bytes fit
            // (99,532,800); a thirteenth drops the one drawn longest ago.
            while (m_bytes > m_budget && m_order.size() > 1) {
                Held& last = m_order.back();
                // An expired pointer means the picture is being destroyed; its entry is dropped
                // here, and its forget() then finds nothing.
                if (auto held = last.picture.lock())
                    beyond.push_back(std::move(held));
                m_bytes -= last.bytes;
                m_index.erase(last.key);
                m_order.pop_back();
            }
        }
        for (const auto& held : beyond)
            held->letGo();
    }

    void forget(const PreparedPicture* picture)
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_index.find(picture);
        if (found == m_index.end())
            return;
        m_bytes -= found->second->bytes;
        m_order.erase(found->second);
        m_index.erase(found);
    }

    void setBudget(std::size_t bytes)
    {
        std::lock_guard lock(m_mutex);
        // Nothing is let go here; a lower budget takes effect at the next drawn().
        m_budget = bytes;
    }
    std::size_t budget()
    {
        std::lock_guard lock(m_mutex);
        return m_budget;
    }
    std::size_t heldBytes()
    {
        std::lock_guard lock(m_mutex);
        return m_bytes;
    }

private:
    struct Held {
        Held(const std::shared_ptr<const PreparedPicture>& held, std::size_t size)
            : picture(held), key(held.get()), bytes(size)
        {
        }
        std::weak_ptr<const PreparedPicture> picture;
        // Kept beside the weak pointer because the index entry must still be found once the
        // picture has expired.
        const PreparedPicture* key;
        std::size_t bytes;
    };

    std::mutex m_mutex;
    std::list<Held> m_order;
    std::unordered_map<const PreparedPicture*, std::list<Held>::iterator> m_index;
    std::size_t m_bytes = 0;
    std::size_t m_budget = PreparedPicture::kDefaultPixelBudgetBytes;
};

PreparedPicture::PreparedPicture(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes)) {}

std::shared_ptr<PreparedPicture> PreparedPicture::make(std::vector<std::uint8_t> bytes, QImage pixels)
{
    // The picture needs a shared owner from the start, as pixels() and heldPixels() call
    // shared_from_this().
    std::shared_ptr<PreparedPicture> picture(new PreparedPicture(std::move(bytes)));
    if (!pixels.isNull()) {
        const std::size_t size = std::size_t(pixels.sizeInBytes());
        picture->m_pixels = std::move(pixels);
        PixelBudget::instance().drawn(picture, size);
    }
    return picture;
}

PreparedPicture::~PreparedPicture() { PixelBudget::instance().forget(this); }

QImage PreparedPicture::pixels() const
{
    QImage shown;
    {
        std::lock_guard lock(m_mutex);
        if (m_pixels.isNull() && !m_bytes.empty()) {
            // The view does not copy the bytes; that holds because m_bytes is constant and
            // outlives it.
            const QByteArray view =
                QByteArray::fromRawData(reinterpret_cast<const char*>(m_bytes.data()), qsizetype(m_bytes.size()));
            // Decoding under the lock makes a second thread wait and reuse the result. If no image
            // comes out, m_pixels stays null and the next call tries again.
            m_pixels = internal::decodeBytes(view).image;
        }
        shown = m_pixels;
    }
    // Called after the lock is released because drawn() may lock other pictures to let them go;
    // two threads each holding their own picture's lock could otherwise wait for each other.
    if (!shown.isNull())
        PixelBudget::instance().drawn(shared_from_this(), std::size_t(shown.sizeInBytes()));
    return shown;
}

bool PreparedPicture::holdsPixels() const
{
    std::lock_guard lock(m_mutex);
    return !m_pixels.isNull();
}

QImage PreparedPicture::heldPixels() const
{
    QImage held;
    {
        std::lock_guard lock(m_mutex);
        held = m_pixels;
    }
    // A successful look counts as a draw and moves the picture to the front; a null result leaves
    // the order alone.
    if (!held.isNull())
        PixelBudget::instance().drawn(shared_from_this(), std::size_t(held.sizeInBytes()));
    return held;
}

void PreparedPicture::letGo() const
{
    std::lock_guard lock(m_mutex);
    // Images already returned share the pixel data and stay valid; the memory is freed with the
    // last of them.
    m_pixels = QImage();
}

void PreparedPicture::setPixelBudget(std::size_t bytes) { PixelBudget::instance().setBudget(bytes); }

std::size_t PreparedPicture::pixelBudget() { return PixelBudget::instance().budget(); }

std::size_t PreparedPicture::heldPixelBytes() { return PixelBudget::instance().heldBytes(); }

} // namespace trellis

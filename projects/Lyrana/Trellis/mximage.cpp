// MXImage: a drawing surface with constant-alpha drawing.
#include "mximage.h"

#include <QPainter>

#include <Trellis/xdc.h>
#include <desktop/dc.h>

// Keeps one painter and device context open on the image's own pixels for as long as callers draw.
// GetDC() opens the pair on first use and counts its callers, and the last ReleaseDC() closes it.
// Loading, copying over or destroying the image ends the drawing first, whatever the count.
struct MXImage::Drawing {
    // The painter is declared first so that it is destroyed last, after the context attached to
    // it.
    QPainter painter;
    CDC dc;
};

MXImage::MXImage() noexcept : ImageBase(false, true) {}

MXImage::MXImage(const vell::VLString& file, unsigned id) : MXImage()
{
    load(file, id);
}

MXImage::MXImage(unsigned id) : MXImage()
{
    load(id, QString());
}

MXImage::MXImage(const MXImage& other) : MXImage()
{
    assign(other);
}

MXImage& MXImage::operator=(const MXImage& other)
{
    if (this != &other) {
        endDrawing();
        assign(other);
    }
    return *this;
}

MXImage::~MXImage()
{
    endDrawing();
}

void MXImage::endDrawing()
{
    m_drawing.reset();
    // With the count at zero, a ReleaseDC() still owed by an earlier caller does nothing; that
    // caller's CDC pointer is dead.
    m_dcUses = 0;
}

bool MXImage::load(const vell::VLString& file, unsigned id)
{
    endDrawing();
    return loadFile(file, id);
}

bool MXImage::load(unsigned id, const QString& type)
{
    endDrawing();
    return loadResource(id, type);
}

bool MXImage::loadFromData(const QByteArray& bytes, unsigned id)
{
    endDrawing();
    return loadBytes(bytes, id);
}

void MXImage::copy(const MXImage& source)
{
    // An unloaded source changes nothing, and an open drawing stays open.
    if (source.isLoaded())
        copy(source.image());
}

void MXImage::copy(const QImage& source)
{
    if (source.isNull())
        return;
    endDrawing();
    adopt(source);
}

CDC* MXImage::GetDC()
{
    if (!isLoaded() || image().isNull())
        return nullptr;
    if (!m_drawing) {
        m_drawing = std::make_unique<Drawing>();
        m_drawing->painter.begin(&pixels());
        m_drawing->dc.Attach(&m_drawing->painter);
    }
    ++m_dcUses;
    return &m_drawing->dc;
}

void MXImage::ReleaseDC()
{
    if (m_dcUses > 0 && --m_dcUses == 0)
        endDrawing();
}

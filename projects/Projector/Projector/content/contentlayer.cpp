// The holder of the output window's foreign content and the black cover over it.
#include "contentlayer.h"

#include "parentcover.h"

#include <QPainter>

namespace projector {

namespace {

class BlackCover : public QWidget {
public:
    explicit BlackCover(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::black); }
};

} // namespace

ContentLayer::ContentLayer(QWidget* window)
    : m_holder(new QWidget(window)), // made first: the cover lies above it
      m_cover(new BlackCover(window))
{
    keepCoveringParent(m_holder);
    keepCoveringParent(m_cover);
    m_holder->show();
}

ContentLayer::~ContentLayer()
{
    delete m_cover.data();
    delete m_holder.data();
}

void ContentLayer::setCovered(bool covered)
{
    if (!m_cover || covered == this->covered())
        return;
    m_cover->setVisible(covered);
    if (covered)
        m_cover->raise();
}

} // namespace projector

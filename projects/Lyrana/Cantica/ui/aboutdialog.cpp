// The about box and Cantica::dlgAbout.
#include <Cantica/ui/aboutdialog.h>

#include <Cantica/cantica.h>
#include <Cantica/songconfig.h>

#include <Hearth/appconfig.h>
#include <Trellis/htmlescape.h>
#include <Trellis/htmlstatic.h>

#include <vellrt/vlfile.h>

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using vell::VLString;

namespace cantica {

namespace {

constexpr int kTextPadding = 4;
constexpr QSize kDialogSize(420, 300);

} // namespace

AboutDialog::AboutDialog(const util::VLAppConfig& config, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About Lyrana"));
    const VLString picture = config.getResourceFile(VLString("about.jpg"));
    if (!picture.isEmpty() && vell::VLFileInfo::isFile(picture))
        m_picture.load(picture, 0);

    m_text = new CHtmlStatic(CLR_DEFAULT, CLR_DEFAULT, CHtmlStatic::BorderFromStyles, this);
    m_text->SetPadding(kTextPadding);
    m_text->SetBackgroundColor(CLR_NONE);
    m_text->SetWindowText(aboutText(config));
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addWidget(m_text, 1);
    layout->addLayout(buttons);
    resize(kDialogSize);
}

AboutDialog::~AboutDialog() = default;

VLString AboutDialog::aboutText(const util::VLAppConfig& config)
{
    const VLString url = htmlEscape(config.getCompanyURL());
    VLString text = config.product().version(VLString("%t v%m.%n.%r build %b"));
    text += VLString("<br>");
    text += config.program().version(VLString("%t v%m.%n.%r"));
    text += VLString("<br>");
    text += config.getProductString(VLString("PRODUCT_COPYRIGHT"));
    text += VLString("<br><p>For more information and support visit <a href=\"");
    text += url;
    text += VLString("\">");
    text += url;
    text += VLString("</a>.");
    return text;
}

void AboutDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_picture.loaded())
        painter.drawImage(rect(), m_picture.image());
    else
        painter.fillRect(rect(), Qt::white);
}

int64_t Cantica::dlgAbout(bool*, QWidget* parent)
{
    AboutDialog dialog(theAppConfig(), parent);
    return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

} // namespace cantica

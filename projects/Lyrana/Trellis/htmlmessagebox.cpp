// The HTML message box: buttons and icon of the style, sizing, default button, Escape and Help.
#include "htmlmessagebox.h"

#include <algorithm>

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>

#include <Trellis/htmlstatic.h>
#include <Trellis/internal/messageboxlayout.h>
#include <Trellis/internal/staticpaint.h>
#include <Trellis/qtext.h>
#include <Trellis/vellapp.h>
#include <desktop/threadcheck.h>

namespace {

using trellis::toQString;
using trellis::toVLString;

// Qt's own translated button texts, so that a translation loaded for Qt covers the box too.
QString platformText(const char* english)
{
    return QCoreApplication::translate("QPlatformTheme", english);
}

// Looks the text up in the box's own translation context; without a translation the English text
// comes back.
QString ownText(const char* english)
{
    return QCoreApplication::translate("CHtmlMessageBox", english);
}

struct ButtonSpec {
    QString caption;
    UINT id;
};

// The order of each list is the order of the buttons and the one the default index counts in.
// Style 0x103 has 3 in its low bits, Yes/No/Cancel, and default index 1, so No is the default.
std::vector<ButtonSpec> buttonsOfStyle(UINT style)
{
    const ButtonSpec ok{platformText("OK"), UINT(IDOK)};
    const ButtonSpec cancel{platformText("Cancel"), UINT(IDCANCEL)};
    const ButtonSpec abort{platformText("Abort"), UINT(IDABORT)};
    const ButtonSpec retry{platformText("Retry"), UINT(IDRETRY)};
    const ButtonSpec ignore{platformText("Ignore"), UINT(IDIGNORE)};
    const ButtonSpec yes{platformText("&Yes"), UINT(IDYES)};
    const ButtonSpec no{platformText("&No"), UINT(IDNO)};
    const ButtonSpec tryAgain{ownText("&Try Again"), UINT(IDTRYAGAIN)};
    const ButtonSpec continueButton{ownText("&Continue"), UINT(IDCONTINUE)};
    switch (style & 0xF) {
    case MB_OK:
        return {ok};
    case MB_OKCANCEL:
        return {ok, cancel};
    case MB_ABORTRETRYIGNORE:
        return {abort, retry, ignore};
    case MB_YESNOCANCEL:
        return {yes, no, cancel};
    case MB_YESNO:
        return {yes, no};
    case MB_RETRYCANCEL:
        return {retry, cancel};
    case MB_CANCELTRYCONTINUE:
        return {cancel, tryAgain, continueButton};
    default:
        return {};
    }
}

/* The icon of the style; false for none. */
bool iconOfStyle(UINT style, QStyle::StandardPixmap* icon)
{
    switch (style & 0xF0) {
    case MB_ICONERROR:
        *icon = QStyle::SP_MessageBoxCritical;
        return true;
    case MB_ICONQUESTION:
        *icon = QStyle::SP_MessageBoxQuestion;
        return true;
    case MB_ICONWARNING:
        *icon = QStyle::SP_MessageBoxWarning;
        return true;
    case MB_ICONINFORMATION:
        *icon = QStyle::SP_MessageBoxInformation;
        return true;
    default:
        return false;
    }
}

/* A caption as shown: "&" marks the accelerator, "&&" is a literal "&". */
QString shownCaption(const QString& caption)
{
    QString shown;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // The increment steps over the marker to the character it marks: "&Yes" gives "Yes" and "A
        // && B" gives "A & B". A single "&" at the end is dropped.
        if (caption[i] == u'&' && ++i >= caption.size())
            break;
        shown.append(caption[i]);
    }
    return shown;
}

} // namespace

QPushButton* CHtmlMessageBoxButton::create(QWidget* parent, const CRect& rect)
{
    auto* button = new QPushButton(toQString(m_caption), parent);
    button->setGeometry(rect.toQRect());
    button->setFont(parent->font());
    // A guarded pointer: the parent deletes the push button, and getCButton() then gives null
    // instead of a dangling pointer.
    m_button = button;
    return button;
}

// Only collects the buttons; their widgets are made in Create(), so callers can still add some in
// between. Help comes after the style's buttons, which leaves their default indices unchanged.
CHtmlMessageBox::CHtmlMessageBox(const vell::VLString& text, UINT style, UINT helpId, double ratio, QWidget* parent)
    : QDialog(parent), m_text(text), m_style(style), m_helpId(helpId), m_ratio(ratio)
{
    DESKTOP_ASSERT_UI_THREAD();
    for (const ButtonSpec& spec : buttonsOfStyle(style))
        addButton(toVLString(spec.caption), spec.id);
    if ((style & MB_HELP) && hasHelpId())
        addButton(toVLString(platformText("Help")), IDHELP);
    // Must be set before Create(), which measures the text with the dialog's font and hands that
    // font to the controls.
    setFont(QApplication::font("QMessageBox"));
}

CHtmlMessageBox::~CHtmlMessageBox() = default;

// Create() makes one push button for each entry, so an entry added later would have no widget.
void CHtmlMessageBox::addButton(const vell::VLString& caption, UINT id)
{
    m_buttons.push_back(std::make_unique<CHtmlMessageBoxButton>(caption, id));
}

CHtmlMessageBoxButton* CHtmlMessageBox::defaultButton() const noexcept
{
    if (m_buttons.empty())
        return nullptr;
    // Buttons added by hand and Help count too. With OK and Cancel, index 1 is Cancel, and index 3
    // falls back to OK.
    const size_t index = (m_style >> 8) & 0xF;
    return m_buttons[index < m_buttons.size() ? index : 0].get();
}

int CHtmlMessageBox::escapeResult() const noexcept
{
    // A Yes/No box cannot answer Cancel; closing it means No.
    return (m_style & 0xF) == MB_YESNO ? IDNO : IDCANCEL;
}

// Works in a fixed order: collect metrics, measure and compute the geometry, then create the
// controls at the computed places. The default button comes last because its push button does not
// exist before the button loop. Call it once, before exec().
bool CHtmlMessageBox::Create()
{
    DESKTOP_ASSERT_UI_THREAD();
    const CVellApp* app = CVellApp::m_pMainApp;
    const QString title = app && !app->GetAppName().isEmpty() ? toQString(app->GetAppName())
                                                               : QCoreApplication::applicationName();
    setWindowTitle(title);

    // A starting value only; it is used just when iconOfStyle has replaced it.
    QStyle::StandardPixmap icon = QStyle::SP_MessageBoxInformation;
    const bool hasIcon = iconOfStyle(m_style, &icon);
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);

    trellis::internal::MessageBoxMetrics metrics;
    metrics.buttonCount = int(m_buttons.size());
    metrics.icon = hasIcon ? CSize(iconSize, iconSize) : CSize();
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    metrics.screenWidth = screen ? screen->geometry().width() : 1024;
    // The available height leaves out areas such as a task bar. The numbers after the colons serve
    // when there is no screen.
    metrics.screenHeight = screen ? screen->availableGeometry().height() : 768;
    metrics.scrollBarWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    metrics.ratio = m_ratio;

    // Measured on an image at the dialog's resolution, so that the text control paints what
    // was measured.
    const GFont font = trellis::internal::widgetFont(*this);
    trellis::internal::MessageBoxGeometry geometry;
    {
        // One pixel is enough, since nothing is drawn: the image only gives the painter a device
        // with the dialog's resolution.
        QImage probe = desktop::newImage(QSize(1, 1), logicalDpiY());
        QPainter painter(&probe);
        CDC dc(&painter);
        GFont(font).select(dc);
        // Sets a least caption width, so boxes with short captions such as "OK" do not get narrow
        // buttons. The loop below raises it to the widest caption, measured without the
        // accelerator marks.
        const CSize widest = dc.GetTextExtent(QStringLiteral("Try Again"));
        metrics.captionWidth = widest.cx;
        metrics.captionHeight = widest.cy;
        for (const auto& button : m_buttons)
            metrics.captionWidth = std::max(metrics.captionWidth, dc.GetTextExtent(shownCaption(toQString(button->text()))).cx);
        // The layout calls back to measure the text at widths it chooses. It has to run inside
        // this block, while the painter behind dc exists.
        geometry = trellis::internal::layoutMessageBox(metrics, [&](trellis::HtmlMeasureMode mode, int width) {
            CSize size(width, 0);
            int lines = 0;
            // The cast goes by number, so both mode enums must keep equal values for the same
            // mode.
            CHtmlStatic::measureText(dc, font, m_text, size, lines, CHtmlStatic::MeasureMode(mode));
            return size;
        });
    }

    if (hasIcon) {
        m_iconControl = new QLabel(this);
        m_iconControl->setPixmap(style()->standardIcon(icon, nullptr, this).pixmap(iconSize, iconSize));
        m_iconControl->setGeometry(geometry.icon.toQRect());
    }
    // No frame around the text: it would take a pixel on each side from the width the text
    // was measured to, and the widest line would wrap once more than measured.
    // A text taller than the screen allows scrolls in its area; the buttons stay in view.
    QScrollArea* scroller = nullptr;
    if (geometry.textScrolls) {
        scroller = new QScrollArea(this);
        scroller->setFrameShape(QFrame::NoFrame);
        // The text is wrapped to the width computed for it, so there is nothing to scroll
        // sideways.
        scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        scroller->setGeometry(geometry.text.toQRect());
    }
    m_textControl = new CHtmlStatic(CLR_DEFAULT, CLR_DEFAULT, CHtmlStatic::BorderFromStyles, this);
    m_textControl->ModifyStyle(0, scroller ? 0 : SS_CENTERIMAGE);
    // The font the text was measured in; another one would wrap differently from the computed
    // size.
    m_textControl->setFont(this->font());
    m_textControl->SetWindowText(m_text);
    if (scroller) {
        // The control takes the full height of the text, while the scroll area around it has only
        // the visible part. setWidget makes the area the control's owner.
        m_textControl->resize(geometry.textContent.toQSize());
        scroller->setWidget(m_textControl);
    } else {
        m_textControl->setGeometry(geometry.text.toQRect());
    }

    for (size_t i = 0; i < m_buttons.size(); ++i) {
        QPushButton* button = m_buttons[i]->create(this, geometry.buttons[i]);
        if (m_style & MB_NOFOCUS)
            button->setFocusPolicy(Qt::NoFocus);
        const UINT id = m_buttons[i]->id();
        // Captures the id by value, as the loop variable is gone when the click arrives.
        connect(button, &QPushButton::clicked, this, [this, id] { onButton(id); });
    }
    // The controls have fixed places and no layout manager, so the box must not be resized.
    setFixedSize(geometry.client.toQSize());

    if (CHtmlMessageBoxButton* button = defaultButton()) {
        // Set even with MB_NOFOCUS, so that Return still has a button to press.
        button->getCButton()->setDefault(true);
        if (!(m_style & MB_NOFOCUS))
            button->getCButton()->setFocus();
    }
    return true;
}

void CHtmlMessageBox::onButton(UINT id)
{
    if (id == UINT(IDHELP)) {
        OnHelp(); // the box stays open
        return;
    }
    // Ends the modal loop; exec() then returns this id.
    done(int(id));
}

void CHtmlMessageBox::OnHelp()
{
    if (!hasHelpId())
        return;
    // Without an application object the request does nothing.
    if (CVellApp* app = CVellApp::m_pMainApp)
        app->OnAppHelp();
}

// QDialog sends both Escape and the close box here. Its own version would end with
// QDialog::Rejected, 0, which is no button id.
void CHtmlMessageBox::reject()
{
    done(escapeResult());
}

void CHtmlMessageBox::keyPressEvent(QKeyEvent* event)
{
    // F1 counts only without modifiers, and is consumed even when the box has no help id. Other
    // keys go on to QDialog, which handles Escape and Return.
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        OnHelp();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The box lives on the stack for the length of the call, so its controls are destroyed before the
// caller gets the answer.
int HtmlMessageBox(const vell::VLString& text, UINT style, UINT helpId, double ratio, QWidget* parent)
{
    DESKTOP_ASSERT_UI_THREAD();
    CHtmlMessageBox box(text, style, helpId, ratio, parent);
    box.Create();
    return box.exec();
}

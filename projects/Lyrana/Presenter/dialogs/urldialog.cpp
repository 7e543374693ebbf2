// The address dialog and the address it remembers between runs.
#include <Presenter/dialogs/urldialog.h>

#include <QLineEdit>
#include <QPushButton>

namespace presenter {

namespace {

vell::VLString& rememberedAddress()
{
    static vell::VLString address;
    return address;
}

} // namespace

vell::VLString UrlData::remembered()
{
    return rememberedAddress();
}

void UrlData::remember(const vell::VLString& address)
{
    rememberedAddress() = address;
}

UrlDialog::UrlDialog(QWidget* parent) : SimpleDialog(parent, "Add Website URL")
{
    addLabel("Enter the URL of the website to be added to the playlist:");
    m_address = addEdit(kIdUrlAddress, UrlData::remembered());
    addButtons();
}

void UrlDialog::refresh()
{
    if (okButton())
        okButton()->setEnabled(UrlData::okEnabled(address()));
}

vell::VLString UrlDialog::address() const
{
    return editText(m_address);
}

bool runUrlDialog(QWidget* parent, vell::VLString& address)
{
    UrlDialog dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    address = dialog.address();
    UrlData::remember(address);
    return true;
}

} // namespace presenter

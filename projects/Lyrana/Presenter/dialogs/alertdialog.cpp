// The alert dialog and the alert text and duration it remembers between runs.
#include <Presenter/dialogs/alertdialog.h>

#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace presenter {

namespace {

AlertSettings& rememberedValues()
{
    static AlertSettings values{vell::VLString(), vell::VLString("10.0")};
    return values;
}

} // namespace

AlertSettings AlertData::remembered()
{
    return rememberedValues();
}

void AlertData::remember(const AlertSettings& settings)
{
    AlertSettings& values = rememberedValues();
    values.text = settings.text;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.1f", seconds(settings.secondsText).value_or(0.0));
    values.secondsText = vell::VLString(buffer);
}

std::optional<double> AlertData::seconds(const vell::VLString& text)
{
    const std::string utf8 = text.toUtf8();
    size_t begin = utf8.find_first_not_of(" \t");
    size_t end = utf8.find_last_not_of(" \t");
    if (begin == std::string::npos)
        return std::nullopt;
    double value = 0.0;
    const char* first = utf8.data() + begin;
    const char* last = utf8.data() + end + 1;
    const auto parsed = std::from_chars(first, last, value, std::chars_format::fixed);
    if (parsed.ec != std::errc() || parsed.ptr != last || !std::isfinite(value) || value <= 0.0 || value > kMaxSeconds)
        return std::nullopt;
    return value;
}

int32_t AlertData::displayMs(double seconds)
{
    const double ms = std::round(seconds * 1000.0);
    return ms < 1.0 ? 1 : int32_t(std::min(ms, 2147483647.0));
}

void AlertData::reset()
{
    rememberedValues() = AlertSettings{vell::VLString(), vell::VLString("10.0")};
}

AlertDialog::AlertDialog(QWidget* parent) : SimpleDialog(parent, "Alert")
{
    const AlertSettings start = AlertData::remembered();
    addLabel("Enter the alert text below and press OK:");
    m_text = addEdit(kIdAlertText, start.text);
    addLabel("Time in seconds to display alert:");
    m_seconds = addEdit(kIdAlertSeconds, start.secondsText);
    addButtons();
}

void AlertDialog::refresh()
{
    if (okButton())
        okButton()->setEnabled(AlertData::seconds(editText(m_seconds)).has_value());
}

AlertSettings AlertDialog::values() const
{
    return AlertSettings{editText(m_text), editText(m_seconds)};
}

bool runAlertDialog(QWidget* parent, AlertSettings& result)
{
    AlertDialog dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    result = dialog.values();
    AlertData::remember(result);
    return true;
}

} // namespace presenter

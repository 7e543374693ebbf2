// The product value table and the maker's defaults.
#include <Hearth/productvalues.h>

namespace util {

// Keeps a table of named values: withDefaults fills a new table with the maker's entries, and the
// other methods look up or replace values by name.
VLProductValues VLProductValues::withDefaults()
{
    VLProductValues values;
    values.set(PRODUCT_COMPANY, kDefaultCompany);
    values.set(PRODUCT_COMPANY_URL, kDefaultCompanyUrl);
    values.set(PRODUCT_COPYRIGHT, kDefaultCopyright);
    values.set(PRODUCT_SUPPORT_NAME, kDefaultSupportName);
    values.set(PRODUCT_SUPPORT_URL, kDefaultSupportUrl);
    return values;
}

bool VLProductValues::contains(const vell::VLString& name) const
{
    return m_values.find(name) != nullptr;
}

void VLProductValues::set(const vell::VLString& name, const vell::VLValue& value)
{
    m_values.put(name, value);
}

vell::VLValue VLProductValues::get(const vell::VLString& name) const
{
    // Null means an unknown name. A stored empty value gives the same result, so only contains
    // tells the two apart.
    const vell::VLValue* value = m_values.find(name);
    return value ? *value : vell::VLValue();
}

} // namespace util

/* Product values: the small table of named values (maker, product name and version, web
 * addresses, help package, setup program) that every configuration object carries. */
#ifndef HEARTH_PRODUCTVALUES_H
#define HEARTH_PRODUCTVALUES_H

#include <vellrt/vlhashmap.h>
#include <vellrt/vlstring.h>
#include <vellrt/vlvalue.h>

namespace util {

// The known names. A product information file may hold any of them (and others).
inline constexpr const char* PRODUCT_COMPANY = "PRODUCT_COMPANY";
inline constexpr const char* PRODUCT_COMPANY_URL = "PRODUCT_COMPANY_URL";
inline constexpr const char* PRODUCT_COPYRIGHT = "PRODUCT_COPYRIGHT";
inline constexpr const char* PRODUCT_SUPPORT_NAME = "PRODUCT_SUPPORT_NAME";
inline constexpr const char* PRODUCT_SUPPORT_URL = "PRODUCT_SUPPORT_URL";
inline constexpr const char* PRODUCT_NAME = "PRODUCT_NAME";
inline constexpr const char* PRODUCT_TITLE = "PRODUCT_TITLE";
inline constexpr const char* PRODUCT_MAJOR_VERSION = "PRODUCT_MAJOR_VERSION";
inline constexpr const char* PRODUCT_MINOR_VERSION = "PRODUCT_MINOR_VERSION";
inline constexpr const char* PRODUCT_REVISION = "PRODUCT_REVISION";
inline constexpr const char* PRODUCT_BUILD = "PRODUCT_BUILD";
inline constexpr const char* PRODUCT_PACKAGE = "PRODUCT_PACKAGE";
inline constexpr const char* PRODUCT_SETUP = "PRODUCT_SETUP";

// The maker's defaults that every configuration starts with. They are settings: a product's
// configuration or its "product.bcf" replaces them.
inline constexpr const char* kDefaultCompany = "Orvanta";
inline constexpr const char* kDefaultCompanyUrl = "https://www.orvanta.example/";
inline constexpr const char* kDefaultCopyright = "Copyright (C) Orvanta. All rights reserved.";
inline constexpr const char* kDefaultSupportName = "Orvanta Technical Support";
inline constexpr const char* kDefaultSupportUrl = "https://www.orvanta.example/support/";

/* Name -> value map. Names compare exactly (with case). Setting a name replaces its value;
 * there is no removal. A value type; not thread-safe for writing. */
class VLProductValues {
public:
    // Empty; withDefaults() gives the maker's defaults.
    VLProductValues() = default;
    static VLProductValues withDefaults();

    bool contains(const vell::VLString& name) const;
    void set(const vell::VLString& name, const vell::VLValue& value);
    // A copy of the value; an empty value when the name is unknown.
    vell::VLValue get(const vell::VLString& name) const;
    int size() const noexcept { return m_values.size(); }

private:
    vell::VLHashMap<vell::VLString, vell::VLValue> m_values;
};

} // namespace util

#endif

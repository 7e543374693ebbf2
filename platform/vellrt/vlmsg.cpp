// VLMsg: field list operations and typed reads.
#include <vellrt/vlmsg.h>

#include <vellrt/vlexception.h>

#include <algorithm>

namespace vell {

// Appends without looking for an earlier field of the same number, so a second add with number 7
// leaves two fields 7. Use set to replace instead.
VLMsg& VLMsg::add(uint32_t number, const VLValue& value)
{
    m_fields.emplace_back(number, value);
    return *this;
}

VLMsg& VLMsg::add(uint32_t number, VLValue&& value)
{
    // Built in place: a field made first and then moved in costs a second pass over the
    // value's type for every field a decoder adds.
    m_fields.emplace_back(number, std::move(value));
    return *this;
}

const VLMsgField& VLMsg::getField(int index) const
{
    // The index is checked while still signed, so a negative one is rejected before the cast below
    // could turn it into a huge position.
    if (index < 0 || index >= getFieldCount())
        vl_throwIndexOutOfBounds(__FILE__, __LINE__, index, m_fields.size());
    return m_fields[static_cast<size_t>(index)];
}

VLMsgField& VLMsg::getField(int index)
{
    // Borrows the const overload's bounds check. Casting const away is valid because this overload
    // is only reached on a non-const message.
    return const_cast<VLMsgField&>(static_cast<const VLMsg*>(this)->getField(index));
}

int VLMsg::findField(uint32_t number, int from) const noexcept
{
    // A negative from counts as 0, and one past the end gives -1. To visit repeated fields, pass
    // the last index found plus 1.
    for (size_t i = from > 0 ? static_cast<size_t>(from) : 0; i < m_fields.size(); ++i)
        if (m_fields[i].number == number)
            return static_cast<int>(i);
    return -1;
}

namespace {

// The field's value through the given conversion, or the default when the field is absent.
template <typename T, typename Default>
T convertedOr(const VLValue* value, T (VLValue::*convert)() const, const Default& defaultValue)
{
    // The default stands in only for a missing field. One that is present with another type still
    // goes through the conversion.
    return value ? (value->*convert)() : T(defaultValue);
}

} // namespace

// The pointer leads into m_fields, so adding or removing fields can leave it dangling. Use it
// before changing the message.
const VLValue* VLMsg::findValue(uint32_t number) const noexcept
{
    int index = findField(number);
    return index < 0 ? nullptr : &m_fields[static_cast<size_t>(index)].value;
}

int32_t VLMsg::getInt(uint32_t number, int32_t defaultValue) const noexcept
{
    return convertedOr(findValue(number), &VLValue::toInt, defaultValue);
}

uint32_t VLMsg::getUInt(uint32_t number, uint32_t defaultValue) const noexcept
{
    return convertedOr(findValue(number), &VLValue::toUInt, defaultValue);
}

int64_t VLMsg::getInt64(uint32_t number, int64_t defaultValue) const noexcept
{
    return convertedOr(findValue(number), &VLValue::toInt64, defaultValue);
}

uint64_t VLMsg::getUInt64(uint32_t number, uint64_t defaultValue) const noexcept
{
    return convertedOr(findValue(number), &VLValue::toUInt64, defaultValue);
}

double VLMsg::getDouble(uint32_t number, double defaultValue) const noexcept
{
    return convertedOr(findValue(number), &VLValue::toDouble, defaultValue);
}

bool VLMsg::getBool(uint32_t number, bool defaultValue) const noexcept
{
    return convertedOr(findValue(number), &VLValue::toBool, defaultValue);
}

VLString VLMsg::getString(uint32_t number, const VLString& defaultValue) const
{
    return convertedOr(findValue(number), &VLValue::toString, defaultValue);
}

VLBytes VLMsg::getBytes(uint32_t number) const
{
    const VLValue* value = findValue(number);
    return value ? value->toBytes() : VLBytes();
}

void VLMsg::set(uint32_t number, VLValue value)
{
    // Only the first match changes; later fields with the same number keep their old values.
    int index = findField(number);
    if (index < 0)
        m_fields.push_back(VLMsgField{number, std::move(value)});
    else
        m_fields[static_cast<size_t>(index)].value = std::move(value);
}

void VLMsg::removeField(int index)
{
    if (index < 0 || index >= getFieldCount())
        vl_throwIndexOutOfBounds(__FILE__, __LINE__, index, m_fields.size());
    // Later fields move down by one, so a loop that removes while walking forward must look at the
    // same index again.
    m_fields.erase(m_fields.begin() + index);
}

int VLMsg::removeFields(uint32_t number)
{
    // One pass removes the matches and keeps the others in their order.
    auto removed = std::erase_if(m_fields, [number](const VLMsgField& f) { return f.number == number; });
    return static_cast<int>(removed);
}

} // namespace vell

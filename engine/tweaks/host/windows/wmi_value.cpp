/*
 * Turns one WMI variant into a portable value, chosen first by the variant's type. Signed integers
 * also consult the CIM type, which decides whether their bits are read as unsigned; the result is
 * widened to 64 bits either way. Types without a portable form, arrays and references included,
 * become WmiOther.
 */
#include "engine/tweaks/host/windows/wmi_value.hpp"

#include "engine/common/windows/win_text.hpp"

namespace tarvex::engine {
namespace {

bool is_unsigned_cim(CIMTYPE type) {
  switch (type & ~CIM_FLAG_ARRAY) {
    case CIM_UINT8:
    case CIM_UINT16:
    case CIM_UINT32:
    case CIM_UINT64:
      return true;
    default:
      return false;
  }
}

// A signed variant of a property whose CIM type is unsigned, read back as
// the unsigned value of the variant's width.
template <class Signed, class Unsigned>
WmiValue integer(Signed value, CIMTYPE type) {
  // The cast to the same-width unsigned type must come first: a LONG of -1 gives 4294967295, while
  // widening it directly would extend the sign to 18446744073709551615.
  if (is_unsigned_cim(type)) return static_cast<std::uint64_t>(static_cast<Unsigned>(value));
  return static_cast<std::int64_t>(value);
}

}  // namespace

WmiValue wmi_value_of(const VARIANT& value, CIMTYPE type) {
  if (value.vt & (VT_ARRAY | VT_BYREF)) return WmiOther{};
  switch (value.vt) {
    case VT_EMPTY:
      return WmiAbsent{};
    case VT_NULL:
      return WmiNull{};
    case VT_BOOL:
      // VARIANT_TRUE is -1, so comparing with VARIANT_FALSE accepts any nonzero value as true.
      return value.boolVal != VARIANT_FALSE;
    case VT_BSTR:
      // A null BSTR is by convention an empty string.
      if (!value.bstrVal) return std::string();
      return to_utf8(std::wstring_view(value.bstrVal, SysStringLen(value.bstrVal)));
    case VT_I1:
      return integer<CHAR, std::uint8_t>(value.cVal, type);
    case VT_I2:
      return integer<SHORT, std::uint16_t>(value.iVal, type);
    case VT_I4:
      return integer<LONG, std::uint32_t>(value.lVal, type);
    case VT_INT:
      return integer<INT, std::uint32_t>(value.intVal, type);
    case VT_I8:
      return integer<LONGLONG, std::uint64_t>(value.llVal, type);
    // Variants that are already unsigned ignore the CIM type.
    case VT_UI1:
      return static_cast<std::uint64_t>(value.bVal);
    case VT_UI2:
      return static_cast<std::uint64_t>(value.uiVal);
    case VT_UI4:
      return static_cast<std::uint64_t>(value.ulVal);
    case VT_UINT:
      return static_cast<std::uint64_t>(value.uintVal);
    case VT_UI8:
      return static_cast<std::uint64_t>(value.ullVal);
    case VT_R4:
      return static_cast<double>(value.fltVal);
    case VT_R8:
      return value.dblVal;
    default:
      return WmiOther{};
  }
}

}  // namespace tarvex::engine

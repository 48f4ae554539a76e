#pragma once

#include <windows.h>
#include <wbemidl.h>

#include "engine/tweaks/host/host_values.hpp"

namespace tarvex::engine {

// One property as IWbemClassObject::Get gave it. WMI carries unsigned 16- and
// 32-bit properties in signed variants, so the CIM type decides the sign.
WmiValue wmi_value_of(const VARIANT& value, CIMTYPE type);

}  // namespace tarvex::engine

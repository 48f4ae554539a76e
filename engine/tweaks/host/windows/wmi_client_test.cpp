/*
 * Exercises WMI queries against the machine's own WMI service, and the variant conversion on
 * values built by hand. The query tests share one processor query and run it from the plain test
 * thread or from a fresh thread already in a chosen COM apartment. That thread then calls
 * CoInitializeEx again, whose result shows whether the query left its apartment alone. The
 * conversion test needs no WMI connection.
 */
#include "engine/tweaks/host/windows/wmi_client.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "engine/tweaks/host/windows/windows_host.hpp"
#include "engine/tweaks/host/windows/wmi_value.hpp"

namespace tarvex::engine {
namespace {

// The last name is not in the SELECT below, so it stands for a property the returned object lacks.
const std::vector<std::wstring_view> k_processor_properties = {L"Name", L"NumberOfCores", L"NoSuchProperty"};

std::optional<std::vector<WmiRow>> processor_rows() {
  return wmi_query(L"ROOT\\CIMV2", L"SELECT Name, NumberOfCores FROM Win32_Processor", k_processor_properties);
}

// Runs `work` on a fresh thread that first joins the given apartment.
template <class Work>
void on_thread_in(DWORD apartment, Work work) {
  // Capturing by reference holds because join() returns before `apartment` and `work` go out of
  // scope.
  std::thread thread([&] {
    const HRESULT init = CoInitializeEx(nullptr, apartment);
    // A failed ASSERT returns from this lambda only, so `work` and the unmatched CoUninitialize
    // are skipped. One failing inside `work` returns from `work`, and CoUninitialize still runs.
    ASSERT_TRUE(SUCCEEDED(init));
    work();
    CoUninitialize();
  });
  thread.join();
}

TEST(WmiClient, QueriesProcessorsWithTheAskedProperties) {
  const auto rows = processor_rows();
  ASSERT_TRUE(rows);
  ASSERT_FALSE(rows->empty());
  const WmiRow& row = rows->front();
  EXPECT_TRUE(wmi_text(wmi_property(row, "Name")));
  EXPECT_TRUE(wmi_number(wmi_property(row, "NumberOfCores")));
  EXPECT_EQ(wmi_property(row, "NoSuchProperty"), WmiValue{WmiAbsent{}});
}

TEST(WmiClient, FailuresGiveNothing) {
  EXPECT_FALSE(wmi_query(L"ROOT\\TarvexNoSuchNamespace", L"SELECT Name FROM Win32_Processor", {L"Name"}));
  // The namespace is the one the working query uses, so here the malformed WQL is what fails, not
  // the connection.
  EXPECT_FALSE(wmi_query(L"ROOT\\CIMV2", L"SELECT FROM WHERE", {L"Name"}));
}

// A window's thread is a single-threaded apartment; its caller must still
// get the processor from WMI, and its apartment must stay as it was.
TEST(WmiClient, SingleThreadedApartmentCallerStillGetsRows) {
  // Read on the test's own thread first, as the baseline for the same call made inside the
  // apartment.
  const auto expected = WindowsHost().cpu_info();
  ASSERT_TRUE(expected);
  on_thread_in(COINIT_APARTMENTTHREADED, [&] {
    const auto rows = processor_rows();
    ASSERT_TRUE(rows);
    EXPECT_FALSE(rows->empty());
    const auto info = WindowsHost().cpu_info();
    ASSERT_TRUE(info);
    // Only WMI knows the physical cores; the registry way leaves them out.
    EXPECT_TRUE(info->cores);
    EXPECT_EQ(*info, *expected);
    // The error shows the thread is still single-threaded. A failed call adds no reference, so no
    // CoUninitialize matches it.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
  });
}

TEST(WmiClient, MultithreadedApartmentCallerKeepsItsApartment) {
  on_thread_in(COINIT_MULTITHREADED, [&] {
    EXPECT_TRUE(processor_rows());
    const HRESULT again = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    // S_FALSE means the thread was still initialised in this mode; S_OK would mean the query had
    // dropped that. Either success counts as a reference, hence the extra CoUninitialize.
    EXPECT_EQ(again, S_FALSE);
    if (SUCCEEDED(again)) CoUninitialize();
  });
}

// WMI carries unsigned 16- and 32-bit properties in signed variants.
TEST(WmiValue, VariantsBecomePortableValues) {
  struct Row {
    VARTYPE vt;
    LONGLONG integer;
    CIMTYPE cim;
    WmiValue expected;
  };
  // A VT_I4 of -1 has all 32 bits set: 4294967295 as CIM_UINT32, -1 as CIM_SINT32. A VT_I2 of -2
  // as CIM_UINT16 is 65536 - 2 = 65534.
  const Row rows[] = {
      {VT_I4, -1, CIM_UINT32, std::uint64_t{4294967295u}},
      {VT_I4, -1, CIM_SINT32, std::int64_t{-1}},
      {VT_I4, 4, CIM_UINT16, std::uint64_t{4}},
      {VT_I2, -2, CIM_UINT16, std::uint64_t{65534}},
      {VT_I2, -2, CIM_SINT16, std::int64_t{-2}},
      {VT_UI1, 200, CIM_UINT8, std::uint64_t{200}},
      {VT_I8, -5, CIM_SINT64, std::int64_t{-5}},
      {VT_UI8, 7, CIM_UINT64, std::uint64_t{7}},
      {VT_NULL, 0, CIM_STRING, WmiNull{}},
      {VT_EMPTY, 0, CIM_EMPTY, WmiAbsent{}},
      {VT_DATE, 0, CIM_DATETIME, WmiOther{}},
      {VT_UNKNOWN, 0, CIM_OBJECT, WmiOther{}},
  };
  for (const Row& row : rows) {
    VARIANT value;
    VariantInit(&value);
    value.vt = row.vt;
    switch (row.vt) {
      case VT_I4: value.lVal = static_cast<LONG>(row.integer); break;
      case VT_I2: value.iVal = static_cast<SHORT>(row.integer); break;
      case VT_UI1: value.bVal = static_cast<BYTE>(row.integer); break;
      case VT_I8: value.llVal = row.integer; break;
      case VT_UI8: value.ullVal = static_cast<ULONGLONG>(row.integer); break;
      case VT_UNKNOWN: value.punkVal = nullptr; break;
      default: break;
    }
    EXPECT_EQ(wmi_value_of(value, row.cim), row.expected) << "vt " << row.vt << " cim " << row.cim;
  }

  VARIANT text;
  VariantInit(&text);
  text.vt = VT_BSTR;
  // The outer spaces must survive, since the conversion does not trim.
  text.bstrVal = SysAllocString(L" Intel(R) Core(TM) ");
  EXPECT_EQ(wmi_value_of(text, CIM_STRING), WmiValue{std::string(" Intel(R) Core(TM) ")});
  VariantClear(&text);

  VARIANT flag;
  VariantInit(&flag);
  flag.vt = VT_BOOL;
  flag.boolVal = VARIANT_TRUE;
  EXPECT_EQ(wmi_value_of(flag, CIM_BOOLEAN), WmiValue{true});

  VARIANT real;
  VariantInit(&real);
  real.vt = VT_R8;
  real.dblVal = 2.5;
  EXPECT_EQ(wmi_value_of(real, CIM_REAL64), WmiValue{2.5});

  VARIANT list;
  VariantInit(&list);
  list.vt = VT_ARRAY | VT_BSTR;
  // A null array will do, because the VT_ARRAY flag decides the result before the pointer is
  // looked at.
  list.parray = nullptr;
  EXPECT_EQ(wmi_value_of(list, CIM_STRING | CIM_FLAG_ARRAY), WmiValue{WmiOther{}});
}

}  // namespace
}  // namespace tarvex::engine

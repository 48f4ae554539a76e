#include "engine/tweaks/host/windows/wmi_client.hpp"

#include <windows.h>
#include <wbemidl.h>

#include <mutex>
#include <string>
#include <thread>

#include "engine/common/windows/win_text.hpp"
#include "engine/tweaks/host/windows/win32_handles.hpp"
#include "engine/tweaks/host/windows/wmi_value.hpp"

namespace tarvex::engine {
namespace {

class Bstr {
 public:
  explicit Bstr(std::wstring_view text) : value_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  ~Bstr() { SysFreeString(value_); }
  BSTR get() const { return value_; }
  explicit operator bool() const { return value_ != nullptr; }

 private:
  BSTR value_;
};

class Variant {
 public:
  Variant() { VariantInit(&value_); }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
  ~Variant() { VariantClear(&value_); }
  VARIANT* put() { return &value_; }
  const VARIANT& get() const { return value_; }

 private:
  VARIANT value_;
};

// WMI wants impersonation; the process-wide COM security belongs to the
// program, not to this client, so the level is set on each proxy instead.
// In-process objects (as under Wine) are no proxies and refuse; that is fine.
void set_proxy_security(IUnknown* proxy) {
  CoSetProxyBlanket(proxy, RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_CALL,
                    RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE);
}

// The query itself, on a thread that is in the multithreaded apartment.
std::optional<std::vector<WmiRow>> run_query(std::wstring_view wmi_namespace, std::wstring_view wql,
                                             const std::vector<std::wstring_view>& properties) {
  ComPtr<IWbemLocator> locator;
  if (FAILED(CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                              locator.put_void()))) {
    return std::nullopt;
  }
  const Bstr namespace_text(wmi_namespace);
  if (!namespace_text) return std::nullopt;
  ComPtr<IWbemServices> services;
  if (FAILED(locator->ConnectServer(namespace_text.get(), nullptr, nullptr, nullptr, 0, nullptr, nullptr,
                                    services.put()))) {
    return std::nullopt;
  }
  set_proxy_security(services.get());

  const Bstr language(L"WQL");
  const Bstr query(wql);
  if (!language || !query) return std::nullopt;
  ComPtr<IEnumWbemClassObject> rows;
  if (FAILED(services->ExecQuery(language.get(), query.get(), WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY,
                                 nullptr, rows.put()))) {
    return std::nullopt;
  }
  set_proxy_security(rows.get());

  std::vector<std::wstring> names(properties.begin(), properties.end());
  std::vector<WmiRow> result;
  for (;;) {
    ComPtr<IWbemClassObject> object;
    ULONG returned = 0;
    if (FAILED(rows->Next(WBEM_INFINITE, 1, object.put(), &returned))) return std::nullopt;
    if (returned == 0 || !object) break;
    WmiRow row;
    row.reserve(names.size());
    for (const std::wstring& name : names) {
      Variant value;
      CIMTYPE type = CIM_EMPTY;
      if (SUCCEEDED(object->Get(name.c_str(), 0, value.put(), &type, nullptr))) {
        row.emplace_back(to_utf8(name), wmi_value_of(value.get(), type));
      }
    }
    result.push_back(std::move(row));
  }
  return result;
}

// One query at a time in this process. Wine's WMI provider refills shared
// class tables on every query without a lock, so two queries at once corrupt
// its heap; on Windows the queries are short and the wait costs nothing.
std::mutex g_query_lock;

// Enters the multithreaded apartment on this thread for the one query and
// leaves it again; false when the thread cannot enter it.
bool query_in_this_thread(std::wstring_view wmi_namespace, std::wstring_view wql,
                          const std::vector<std::wstring_view>& properties,
                          std::optional<std::vector<WmiRow>>& result, HRESULT& init) {
  init = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  if (FAILED(init)) return false;
  try {
    const std::lock_guard<std::mutex> one_query(g_query_lock);
    result = run_query(wmi_namespace, wql, properties);
  } catch (...) {
    result.reset();
  }
  CoUninitialize();
  return true;
}

}  // namespace

std::optional<std::vector<WmiRow>> wmi_query(std::wstring_view wmi_namespace, std::wstring_view wql,
                                             const std::vector<std::wstring_view>& properties) {
  std::optional<std::vector<WmiRow>> result;
  HRESULT init = S_OK;
  if (query_in_this_thread(wmi_namespace, wql, properties, result, init)) return result;
  if (init != RPC_E_CHANGED_MODE) return std::nullopt;
  try {
    std::thread helper([&] {
      HRESULT helper_init = S_OK;
      query_in_this_thread(wmi_namespace, wql, properties, result, helper_init);
    });
    helper.join();
  } catch (...) {
    return std::nullopt;
  }
  return result;
}

}  // namespace tarvex::engine

/*
 * Seals and opens a secret with the Windows user's data protection, passing the same entropy both
 * ways, so changing that text makes keys sealed earlier unreadable. Results are copied into a
 * string before the system's buffer is wiped and freed, and a failed call gives nothing.
 */
#include <windows.h>

#include <dpapi.h>

#include "apps/desktop/src/assistant/windows/dpapi_key_protection.hpp"

namespace tarvex::app {
namespace {

// Ties the sealed bytes to this use, so another program's DPAPI blob of the
// same user is not taken for the assistant key.
constexpr char k_entropy[] = "Tarvex assistant key";

class LocalBlob {
 public:
  LocalBlob() = default;
  LocalBlob(const LocalBlob&) = delete;
  LocalBlob& operator=(const LocalBlob&) = delete;
  // The system allocates the output with LocalAlloc, and after unprotect it holds the plain key,
  // so it is wiped before it is freed.
  ~LocalBlob() {
    if (blob.pbData != nullptr) {
      SecureZeroMemory(blob.pbData, blob.cbData);
      LocalFree(blob.pbData);
    }
  }
  DATA_BLOB blob{0, nullptr};
};

// Borrows the bytes, which must outlive the call. The size is cut to 32 bits, hence the callers'
// checks beforehand.
DATA_BLOB input_blob(std::string_view bytes) {
  return DATA_BLOB{static_cast<DWORD>(bytes.size()), reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()))};
}

class DpapiKeyProtection final : public KeyProtection {
 public:
  std::optional<std::string> protect(std::string_view secret) override {
    if (secret.size() > 0xFFFF'FFFFu) return std::nullopt;
    DATA_BLOB in = input_blob(secret);
    DATA_BLOB entropy = input_blob(k_entropy);
    LocalBlob out;
    if (!CryptProtectData(&in, L"Tarvex", &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out.blob)) {
      return std::nullopt;
    }
    return std::string(reinterpret_cast<const char*>(out.blob.pbData), out.blob.cbData);
  }

  std::optional<std::string> unprotect(std::string_view sealed) override {
    if (sealed.empty() || sealed.size() > 0xFFFF'FFFFu) return std::nullopt;
    DATA_BLOB in = input_blob(sealed);
    DATA_BLOB entropy = input_blob(k_entropy);
    LocalBlob out;
    if (!CryptUnprotectData(&in, nullptr, &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out.blob)) {
      return std::nullopt;
    }
    return std::string(reinterpret_cast<const char*>(out.blob.pbData), out.blob.cbData);
  }
};

}  // namespace

std::unique_ptr<KeyProtection> make_dpapi_key_protection() { return std::make_unique<DpapiKeyProtection>(); }

}  // namespace tarvex::app

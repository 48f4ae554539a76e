/*
 * Seals and opens secrets with AES-256-GCM through OpenSSL, under a key the simulated machine
 * stores as hex text. Both directions share one byte layout and one associated text, so a change
 * to either must be made on both sides and leaves earlier sealed values unreadable. Each call
 * reads the key from the machine again, and only sealing may create it. A step that fails yields
 * nothing, not a partial result.
 */
#include <openssl/evp.h>

#include <array>
#include <cstdint>
#include <memory>

#include "apps/desktop/src/assistant/posix/sim_key_protection.hpp"
#include "engine/common/secure_random.hpp"
#include "engine/sim/sim_host.hpp"

namespace tarvex::app {
namespace {

constexpr std::size_t k_key_bytes = 32;
// OpenSSL's default nonce length for GCM, which is why no call below sets a length; another size
// would need one.
constexpr std::size_t k_nonce_bytes = 12;
constexpr std::size_t k_tag_bytes = 16;
// Bound into the tag, as DPAPI's entropy is on Windows.
constexpr char k_associated[] = "Tarvex assistant key";

using Key = std::array<unsigned char, k_key_bytes>;

struct CipherContextFree {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

// High half of the byte first, in lower case: 0xA7 becomes "a7". machine_key reads the digits back
// in the same order.
std::string to_hex(const Key& key) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string hex;
  for (const unsigned char byte : key) {
    hex += digits[byte >> 4];
    hex += digits[byte & 0xF];
  }
  return hex;
}

// The character must be one that to_hex writes: '7' gives 7 and 'c' gives 12.
int hex_value(char c) { return c <= '9' ? c - '0' : c - 'a' + 10; }

// AES-256-GCM: a random nonce, then the cipher text, then the tag.
class SimKeyProtection final : public KeyProtection {
 public:
  explicit SimKeyProtection(engine::SimHost& machine) : machine_(machine) {}

  // Draws a new nonce on each call, since GCM must not use one twice under the same key; sealing a
  // secret twice thus gives different bytes. The result is 28 bytes longer than the secret, so 9
  // bytes become 37.
  std::optional<std::string> protect(std::string_view secret) override {
    const std::optional<Key> key = machine_key(true);
    std::array<std::uint8_t, k_nonce_bytes> nonce{};
    if (!key || !fill_secure_random(nonce)) return std::nullopt;
    CipherContext context(EVP_CIPHER_CTX_new());
    std::string sealed(k_nonce_bytes + secret.size() + k_tag_bytes, '\0');
    auto* out = reinterpret_cast<unsigned char*>(sealed.data());
    std::copy(nonce.begin(), nonce.end(), out);
    int written = 0;
    int last = 0;
    // The order matters: key and nonce, associated text (a null output marks it as such), secret,
    // finish, and only then the tag, which does not exist earlier. GCM adds no padding, so the
    // tag's place follows from the secret's size. The "- 1" leaves out the terminating zero.
    if (!context || EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key->data(), nonce.data()) != 1 ||
        EVP_EncryptUpdate(context.get(), nullptr, &written, reinterpret_cast<const unsigned char*>(k_associated),
                          sizeof k_associated - 1) != 1 ||
        EVP_EncryptUpdate(context.get(), out + k_nonce_bytes, &written,
                          reinterpret_cast<const unsigned char*>(secret.data()), static_cast<int>(secret.size())) != 1 ||
        EVP_EncryptFinal_ex(context.get(), out + k_nonce_bytes + written, &last) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, k_tag_bytes, out + k_nonce_bytes + secret.size()) != 1) {
      return std::nullopt;
    }
    return sealed;
  }

  std::optional<std::string> unprotect(std::string_view sealed) override {
    // Anything shorter cannot hold a nonce and a tag, and the subtraction for length would wrap
    // around. Exactly 28 bytes is a sealed empty secret.
    if (sealed.size() < k_nonce_bytes + k_tag_bytes) return std::nullopt;
    // Opening makes no key: a new one could not open what was sealed before.
    const std::optional<Key> key = machine_key(false);
    if (!key) return std::nullopt;
    const auto* in = reinterpret_cast<const unsigned char*>(sealed.data());
    const std::size_t length = sealed.size() - k_nonce_bytes - k_tag_bytes;
    std::array<unsigned char, k_tag_bytes> tag{};
    std::copy(in + k_nonce_bytes + length, in + sealed.size(), tag.begin());
    CipherContext context(EVP_CIPHER_CTX_new());
    std::string secret(length, '\0');
    int written = 0;
    int last = 0;
    // The tag must be set before the final call, which is where it is compared. Until then the
    // buffer holds unverified text, so it is returned only when that call succeeds; another key or
    // a changed byte ends here.
    if (!context || EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key->data(), in) != 1 ||
        EVP_DecryptUpdate(context.get(), nullptr, &written, reinterpret_cast<const unsigned char*>(k_associated),
                          sizeof k_associated - 1) != 1 ||
        EVP_DecryptUpdate(context.get(), reinterpret_cast<unsigned char*>(secret.data()), &written, in + k_nonce_bytes,
                          static_cast<int>(length)) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, k_tag_bytes, tag.data()) != 1 ||
        EVP_DecryptFinal_ex(context.get(), reinterpret_cast<unsigned char*>(secret.data()) + written, &last) != 1) {
      return std::nullopt;
    }
    return secret;
  }

 private:
  // The machine's key; made and stored in the machine on first sealing.
  std::optional<Key> machine_key(bool create) {
    std::string hex = machine_.machine().data_protection_key;
    if (hex.empty() && create) {
      Key fresh{};
      if (!fill_secure_random(std::span<std::uint8_t>(fresh.data(), fresh.size()))) return std::nullopt;
      // Two first sealings at once keep the key stored first.
      machine_.arrange([&](engine::SimMachine& machine) {
        if (machine.data_protection_key.empty()) machine.data_protection_key = to_hex(fresh);
        // Read back inside the same call, so a sealing that came second uses the stored key and
        // drops its own.
        hex = machine.data_protection_key;
      });
    }
    // Also ends the case of an empty key that may not be created.
    if (hex.size() != 2 * k_key_bytes) return std::nullopt;
    Key key{};
    for (std::size_t i = 0; i < k_key_bytes; ++i) {
      // Two digits make a byte: "a7" is 10 * 16 + 7 = 167.
      key[i] = static_cast<unsigned char>(hex_value(hex[2 * i]) * 16 + hex_value(hex[2 * i + 1]));
    }
    return key;
  }

  // Held by reference, so the machine must outlive this object.
  engine::SimHost& machine_;
};

}  // namespace

std::unique_ptr<KeyProtection> make_sim_key_protection(engine::SimHost& machine) {
  return std::make_unique<SimKeyProtection>(machine);
}

}  // namespace tarvex::app

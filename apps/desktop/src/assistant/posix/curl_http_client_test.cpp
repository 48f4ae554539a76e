#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <gtest/gtest.h>

#include <atomic>
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <memory>
#include <thread>

#include "apps/desktop/src/assistant/http_client.hpp"

namespace tarvex::app {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;

// A certificate for 127.0.0.1 signed by its own key, made for this test.
struct SelfSigned {
  std::string certificate_pem;
  std::string key_pem;
};

// Copies the bytes out, because the BIO still owns the memory it points at and the caller frees
// it.
std::string bio_text(BIO* bio) {
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio, &data);
  return std::string(data, static_cast<std::size_t>(size));
}

SelfSigned make_self_signed() {
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
  std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
  // The X.509 version field counts from zero, so 2 means version 3.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
  // Valid from an hour ago to an hour ahead, so the dates give no ground for a refusal.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3600);
  X509_set_pubkey(cert.get(), key.get());
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  // The issuer is the subject itself, and the signature below is made with the certificate's own
  // key: no authority vouches for it.
  X509_set_issuer_name(cert.get(), name);
  X509_sign(cert.get(), key.get(), EVP_sha256());
  std::unique_ptr<BIO, decltype(&BIO_free)> cert_bio(BIO_new(BIO_s_mem()), BIO_free);
  std::unique_ptr<BIO, decltype(&BIO_free)> key_bio(BIO_new(BIO_s_mem()), BIO_free);
  PEM_write_bio_X509(cert_bio.get(), cert.get());
  PEM_write_bio_PrivateKey(key_bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr);
  return {bio_text(cert_bio.get()), bio_text(key_bio.get())};
}

TEST(CurlHttpClient, RefusesASelfSignedCertificate) {
  const SelfSigned made = make_self_signed();
  ASSERT_FALSE(made.certificate_pem.empty());
  asio::io_context io;
  asio::ssl::context tls(asio::ssl::context::tls_server);
  tls.use_certificate_chain(asio::buffer(made.certificate_pem));
  tls.use_private_key(asio::buffer(made.key_pem), asio::ssl::context::pem);
  // Port 0 lets the system pick a free one. The acceptor listens from here on, so the client may
  // connect before the thread reaches accept.
  tcp::acceptor acceptor(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
  const std::uint16_t port = acceptor.local_endpoint().port();
  std::atomic<bool> handshake_done = false;
  std::atomic<std::size_t> request_bytes = 0;
  std::thread server([&] {
    boost::system::error_code error;
    tcp::socket socket(io);
    acceptor.accept(socket, error);
    if (error) return;
    asio::ssl::stream<tcp::socket> stream(std::move(socket), tls);
    stream.handshake(asio::ssl::stream_base::server, error);
    if (error) return;
    handshake_done = true;
    char chunk[1024];
    // Reached only after a completed handshake, so a client that refuses the certificate leaves
    // request_bytes at 0.
    const std::size_t n = stream.read_some(asio::buffer(chunk), error);
    request_bytes = n;
  });

  const std::unique_ptr<HttpClient> client = make_http_client(std::chrono::seconds(10));
  ASSERT_TRUE(client);
  const std::optional<ServiceUrl> url = parse_service_url("https://127.0.0.1:" + std::to_string(port) + "/v1");
  ASSERT_TRUE(url);
  const Result<HttpResponse> response =
      client->post({*url, {{"Authorization", "Bearer sk-secret"}}, "{}", {}});
  server.join();
  EXPECT_FALSE(response.ok());
  EXPECT_FALSE(handshake_done);
  EXPECT_EQ(request_bytes, 0u);
}

}  // namespace
}  // namespace tarvex::app

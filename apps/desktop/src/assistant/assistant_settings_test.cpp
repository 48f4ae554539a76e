/*
 * Puts the assistant settings through save, load, refusal and forget on a real assistant.json and
 * elevate.log in the fixture's folder, then checks the base64 and key protection beneath them. A
 * case saves with `configure` or expects a refusal with `refused`, then reads the outcome back
 * through `loaded`, the file's raw bytes and the log. The log is often compared whole, so a
 * surplus line fails a case as a missing one does. Failures are brought about by a protection that
 * cannot seal, by a held file, or by a second command run in the middle of a change.
 */
#include "apps/desktop/src/assistant/assistant_settings.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "apps/desktop/src/assistant/sealed_key.hpp"
#include "apps/desktop/src/test_support/assistant_fixture.hpp"
#include "apps/desktop/src/test_support/second_command.hpp"
#include "engine/test_support/held_file.hpp"

namespace tarvex::app {
namespace {

constexpr const char* k_stored_key = "sk-test-0123456789abcdef";
// The reasons are spelled out again here, since they are what a caller is answered and what the
// log holds: a change of wording has to be made in both places.
const std::string k_not_an_address = "the service address must be an http(s) URL";
// U+2068 and U+2069 isolate the left-to-right pieces within the right-to-left sentence. They are
// invisible but compared like any other character, so an edit that drops one fails.
const std::string k_plain_http_elsewhere =
    "آدرس با \u2068http://\u2069 بدون رمزنگاری فقط برای سرویسی روی همین دستگاه (\u2068loopback\u2069) پذیرفته "
    "می‌شود؛ برای سرویسی روی دستگاه دیگر، آدرس باید با \u2068https://\u2069 شروع شود.";
const std::string k_key_again = "changing the service address needs the key entered again";
const std::string k_control = "the model and the key must not hold control characters";
// Ends with the line break that the log file holds after each entry, so an expected log of several
// refusals is a plain concatenation.
std::string refusal_line(const std::string& reason) { return "assistant: refused settings change: " + reason + "\n"; }
// Must stay below `k_key_again`: objects at namespace scope in one file are initialised in order
// of definition, and this one reads that string. It is a whole log line, not the bare reason.
const std::string k_refused_key = refusal_line(k_key_again);

// A protection that opens what the real one sealed but can seal nothing.
class SealingFails final : public KeyProtection {
 public:
  // Keeps a reference only, so the wrapped protection must outlive this object.
  explicit SealingFails(KeyProtection& real) : real_(real) {}
  std::optional<std::string> protect(std::string_view) override { return std::nullopt; }
  // Opening has to work even here: a save that keeps the stored key still opens it to tell whether
  // the assistant is configured.
  std::optional<std::string> unprotect(std::string_view sealed) override { return real_.unprotect(sealed); }

 private:
  KeyProtection& real_;
};

class AssistantSettingsTest : public testing::AssistantFixture {
 protected:
  // A change expected to be saved.
  AssistantStatus configure(std::string_view base, std::string_view model, std::string_view key) {
    // The error is streamed only when the expectation fails, so it is not asked of a successful
    // result.
    const Result<AssistantStatus> status = configure_assistant(protection(), base, model, key);
    EXPECT_TRUE(status.ok()) << status.error();
    // EXPECT_TRUE does not end the test, so a failed save answers an empty status instead of
    // dereferencing an error.
    return status.ok() ? *status : AssistantStatus{};
  }
  // A change expected to be refused: its reason, answered as the error.
  std::string refused(std::string_view base, std::string_view model, std::string_view key) {
    const Result<AssistantStatus> status = configure_assistant(protection(), base, model, key);
    EXPECT_FALSE(status.ok()) << base;
    // An unexpected success gives an empty string, which matches no reason, so the caller's
    // comparison fails too.
    return status.ok() ? std::string() : status.error();
  }
  // Fit for files that can be read: a missing or invalid one loads as the defaults, and only a
  // failed read is an error.
  AssistantSettings loaded() { return load_assistant_settings(protection()).value(); }
  // A log that was never created reads as empty, so a case can expect silence without a file being
  // there.
  std::string log() { return exists("elevate.log") ? contents("elevate.log") : ""; }
};

// Takes the model before the address, the reverse of `configure`; both are strings, so a swap
// compiles.
void expect_status(const AssistantStatus& status, bool configured, std::string_view model, std::string_view base) {
  EXPECT_EQ(status.configured, configured);
  EXPECT_EQ(status.model, model);
  EXPECT_EQ(status.base_url, base);
}

TEST_F(AssistantSettingsTest, OnlyAKeyOnAFreshMachineKeepsTheDefaults) {
  expect_status(assistant_status_of(loaded()), false, "gpt-4o-mini", "https://api.openai.com/v1");
  // With no file the blank address and model fall back to the defaults, and the spaces around the
  // key are trimmed before it is sealed.
  expect_status(configure("", "", std::string("  ") + k_stored_key + " "), true, "gpt-4o-mini", "https://api.openai.com/v1");
  EXPECT_EQ(loaded().api_key, k_stored_key);
  // Compared as whole text, so an added member, above all one that shows the key, fails here.
  EXPECT_EQ(json::write_compact(assistant_status_json(assistant_status_of(loaded()))),
            R"({"configured":true,"model":"gpt-4o-mini","baseUrl":"https://api.openai.com/v1"})");
  EXPECT_EQ(log(), "");
}

TEST_F(AssistantSettingsTest, StoredFormHasThreeStringsAndNoReadableKey) {
  (void)configure(" https://example.com/v1 ", " my-model ", k_stored_key);
  const std::string file = contents("assistant.json");
  // Only the beginning is compared, because what follows `protected:v1:` comes from the sealing.
  EXPECT_TRUE(file.starts_with(R"({"baseUrl":"https://example.com/v1","model":"my-model","apiKey":"protected:v1:)"))
      << file;
  // Both parts of the key are searched for, as one left readable would slip past a search for the
  // whole key.
  EXPECT_EQ(file.find("sk-test"), std::string::npos) << file;
  EXPECT_EQ(file.find("0123456789abcdef"), std::string::npos) << file;
  EXPECT_EQ(loaded(), (AssistantSettings{"https://example.com/v1", "my-model", k_stored_key}));
}

// A refusal is answered as the error with its reason, logged, and stores
// nothing: later questions go on to the service the file names.
TEST_F(AssistantSettingsTest, RefusedAddressesAnswerTheirReasonWriteNothingAndLogIt) {
  (void)configure("https://example.com/v1", "m", k_stored_key);
  const std::string before = contents("assistant.json");
  const std::pair<const char*, const std::string&> refusals[] = {
      {"ftp://example.com/v1", k_not_an_address},
      {"example.com/v1", k_not_an_address},
      {"HTTPS://example.com/v1", k_not_an_address},
      {"https://user@example.com/v1", k_not_an_address},
      {"https://", k_not_an_address},
      {"https://:443/v1", k_not_an_address},
      {"http://example.com/v1", k_plain_http_elsewhere},
      {"http://192.168.1.20:11434/v1", k_plain_http_elsewhere},
      {"http://127.0.0.1.evil.example/v1", k_plain_http_elsewhere},
      {"http://[fe80::1]:8080/v1", k_plain_http_elsewhere},
      {"http://exa mple.com/v1", k_not_an_address},
      {"https://exa mple.com/v1", k_not_an_address},
      {"https://example.com\\@evil.example/v1", k_not_an_address},
      {"https://example.com:99999/v1", k_not_an_address},
      {"https://example.com:x/v1", k_not_an_address},
      {"https://[::1/v1", k_not_an_address},
      {"https://example.com/v1#frag", k_not_an_address},
      {"https://exam\x01ple.com/v1", k_not_an_address},
  };
  std::string expected_log;
  for (const auto& [base, reason] : refusals) {
    // The key is typed with each address, so no refusal here can be the one for a new host without
    // its key.
    EXPECT_EQ(refused(base, "other", k_stored_key), reason) << base;
    expected_log += refusal_line(reason);
    EXPECT_EQ(contents("assistant.json"), before) << base;
  }
  EXPECT_EQ(log(), expected_log);
  EXPECT_EQ(loaded(), (AssistantSettings{"https://example.com/v1", "m", k_stored_key}));
}

TEST_F(AssistantSettingsTest, AcceptedAddresses) {
  const std::pair<const char*, const char*> accepted[] = {
      {"http://127.0.0.1:8080/v1", "http://127.0.0.1:8080/v1"},
      {"http://127.9.0.1/v1", "http://127.9.0.1/v1"},
      {"http://localhost:11434/v1", "http://localhost:11434/v1"},
      {"http://[::1]:8080/v1", "http://[::1]:8080/v1"},
      {"https://[2001:db8::1]/v1", "https://[2001:db8::1]/v1"},
      {"  https://Example.COM/v1/  ", "https://Example.COM/v1/"},
  };
  for (const auto& [base, stored] : accepted) {
    (void)forget_assistant(protection());
    // The forget before each row makes the blank model fall back to the default, not to a value
    // left by the row before.
    expect_status(configure(base, "", k_stored_key), true, "gpt-4o-mini", stored);
  }
  EXPECT_EQ(log(), "");
}

TEST_F(AssistantSettingsTest, ChangingTheHostNeedsTheKeyAgain) {
  (void)configure("https://example.com/v1", "m", k_stored_key);
  // The key field is blank, a key is stored, and other.example differs from example.com: all three
  // are needed for this refusal.
  EXPECT_EQ(refused("https://other.example/v1", "", ""), k_key_again);
  EXPECT_EQ(loaded(), (AssistantSettings{"https://example.com/v1", "m", k_stored_key}));
  EXPECT_EQ(log(), k_refused_key);
  // The same host in capitals, or with another scheme, port or path, keeps the key.
  expect_status(configure("https://EXAMPLE.com:8443/api", "", ""), true, "m", "https://EXAMPLE.com:8443/api");
  EXPECT_EQ(loaded().api_key, k_stored_key);
  // With a new key the host may change.
  expect_status(configure("https://other.example/v1", "", "sk-new"), true, "m", "https://other.example/v1");
  EXPECT_EQ(loaded().api_key, "sk-new");
  // Still the single line from the first attempt: the two accepted changes logged nothing.
  EXPECT_EQ(log(), k_refused_key);
}

TEST_F(AssistantSettingsTest, EmptyFieldsKeepAndRewriteTheStoredValues) {
  (void)configure("https://example.com/v1", "m", k_stored_key);
  std::filesystem::remove(file("assistant.json"));
  // The unknown member `extra` does not make the file invalid, and the key lacks the
  // `protected:v1:` prefix, so it is taken as clear text.
  put("assistant.json", R"({"baseUrl":"https://example.com/v1","model":"m","apiKey":"plain-old-key","extra":1})");
  EXPECT_EQ(loaded().api_key, "plain-old-key");  // a readable key from an older file is taken
  // A space and a tab count as blank just as an empty string does, so all three values are kept.
  expect_status(configure(" ", "", "\t"), true, "m", "https://example.com/v1");
  // ... and written protected at the next save.
  EXPECT_EQ(contents("assistant.json").find("plain-old-key"), std::string::npos);
  EXPECT_EQ(loaded(), (AssistantSettings{"https://example.com/v1", "m", "plain-old-key"}));
}

TEST_F(AssistantSettingsTest, ControlCharactersInTheKeyOrModelAreRefused) {
  (void)configure("https://example.com/v1", "m", k_stored_key);
  // Trimming takes white space from the ends only, so a line break inside the value is still there
  // when the check runs.
  EXPECT_EQ(refused("", "m\r\nX-Evil: 1", ""), k_control);
  EXPECT_EQ(refused("", "", "sk\nX-Evil: 1"), k_control);
  EXPECT_EQ(loaded(), (AssistantSettings{"https://example.com/v1", "m", k_stored_key}));
  EXPECT_EQ(log(), refusal_line(k_control) + refusal_line(k_control));
}

TEST_F(AssistantSettingsTest, UnusableFilesReadAsTheDefaults) {
  const AssistantSettings defaults = default_assistant_settings();
  // In turn: no content, no JSON, a root that is no object, a missing member, a member of the
  // wrong type and a repeated member. One fault discards the whole file, so a good `baseUrl`
  // beside it is not kept either.
  const char* files[] = {
      "",
      "not json",
      "[]",
      R"({"baseUrl":"https://example.com/v1","model":"m"})",
      R"({"baseUrl":"https://example.com/v1","model":5,"apiKey":"k"})",
      R"({"baseUrl":"https://example.com/v1","model":"m","apiKey":"k","apiKey":"k"})",
  };
  for (const char* bytes : files) {
    put("assistant.json", bytes);
    EXPECT_EQ(loaded(), defaults) << bytes;
  }
  // A protected value that cannot be opened here reads as no key.
  put("assistant.json", R"({"baseUrl":"https://example.com/v1","model":"m","apiKey":"protected:v1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"})");
  // Unlike the files above, this one is valid: the address and model are kept and only the key
  // comes out empty.
  EXPECT_EQ(loaded(), (AssistantSettings{"https://example.com/v1", "m", ""}));
  put("assistant.json", R"({"baseUrl":"https://example.com/v1","model":"m","apiKey":"protected:v1:not base64!"})");
  EXPECT_EQ(loaded().api_key, "");
  expect_status(assistant_status_of(loaded()), false, "m", "https://example.com/v1");
}

constexpr const char* k_unopenable =
    R"({"baseUrl":"https://example.com/v1","model":"m","apiKey":"protected:v1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"})";

TEST_F(AssistantSettingsTest, AKeyThatDoesNotOpenIsKeptByABlankKeyField) {
  put("assistant.json", k_unopenable);
  // The save succeeds yet answers not configured, because the status goes by the opened key, which
  // is empty here.
  expect_status(configure("", "other-model", ""), false, "other-model", "https://example.com/v1");
  EXPECT_EQ(contents("assistant.json"),
            R"({"baseUrl":"https://example.com/v1","model":"other-model","apiKey":"protected:v1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"})");
  // Nor does it go along to another host.
  EXPECT_EQ(refused("https://other.example/v1", "", ""), k_key_again);
  EXPECT_EQ(log(), k_refused_key);
  // A sealed value is written as it stands, so a save that keeps it needs no sealing.
  (void)configure("", "", k_stored_key);
  const std::string sealed = contents("assistant.json");
  SealingFails sealing_fails(protection());
  const Result<AssistantStatus> kept = configure_assistant(sealing_fails, "", "third", " ");
  ASSERT_TRUE(kept.ok()) << kept.error();
  expect_status(*kept, true, "third", "https://example.com/v1");
  EXPECT_EQ(loaded(), (AssistantSettings{"https://example.com/v1", "third", k_stored_key}));
  // Cuts from `apiKey`, the last member, to the end: the model differs between the two files, so
  // only this part can be compared.
  const auto key_part = [](const std::string& file) { return file.substr(file.find("\"apiKey\"")); };
  EXPECT_EQ(key_part(contents("assistant.json")), key_part(sealed));
}

TEST_F(AssistantSettingsTest, AChangeThatCannotBeSavedAnswersTheFailureAndLogsNoKey) {
  (void)configure("https://example.com/v1", "m", k_stored_key);
  const std::string before = contents("assistant.json");
  SealingFails sealing_fails(protection());
  // A typed key must be sealed afresh, and that fails before anything is written.
  const Result<AssistantStatus> unsealed = configure_assistant(sealing_fails, "", "other", "sk-new-secret-key");
  ASSERT_FALSE(unsealed.ok());
  EXPECT_EQ(unsealed.error(), "the key could not be protected");
  EXPECT_EQ(contents("assistant.json"), before);
  EXPECT_EQ(log(), "assistant: settings not saved: the key could not be protected\n");

  // A data folder that refuses the write: assistant.json reads, but nothing
  // can be put in its place.
  Result<AssistantStatus> unwritten = Error{};
  {
    // The hold ends with the braces, so the log and file checks below run on a released file.
    const tarvex::testing::HeldFile held(file("assistant.json"), tarvex::testing::HeldFile::Against::moves);
    unwritten = configure_assistant(protection(), "https://example.com/v1", "m", k_stored_key);
  }
  ASSERT_FALSE(unwritten.ok());
  // Only the beginning is fixed; the rest is the cause of the failed write.
  EXPECT_TRUE(unwritten.error().starts_with("assistant.json could not be written: ")) << unwritten.error();
  const std::string lines = log();
  // The leading line break shows that the entry starts a line of its own, after the one from the
  // failed sealing.
  EXPECT_TRUE(lines.ends_with("\nassistant: settings not saved: " + unwritten.error() + "\n")) << lines;
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 2);
  for (const char* secret : {"sk-new-secret-key", k_stored_key, "0123456789abcdef"}) {
    EXPECT_EQ(lines.find(secret), std::string::npos) << secret;
    EXPECT_EQ(unwritten.error().find(secret), std::string::npos) << secret;
  }
  EXPECT_EQ(contents("assistant.json"), before);
}

TEST_F(AssistantSettingsTest, ForgetGivesTheDefaults) {
  (void)configure("https://example.com/v1", "m", k_stored_key);
  expect_status(forget_assistant(protection()).value(), false, "gpt-4o-mini", "https://api.openai.com/v1");
  EXPECT_FALSE(exists("assistant.json"));
  // Forgetting with no file left is a success with the same answer, so it may be repeated.
  expect_status(forget_assistant(protection()).value(), false, "gpt-4o-mini", "https://api.openai.com/v1");
}

// A file that stays keeps the key, which the next question would send: the
// forget answers why, naming the file, and the status still shows the key.
TEST_F(AssistantSettingsTest, AForgetThatCannotRemoveTheFileAnswersItsErrorAndTheKeyStays) {
  (void)configure("https://example.com/v1", "m", k_stored_key);
  const std::string before = contents("assistant.json");
  Result<AssistantStatus> forgot = Error{};
  {
    const tarvex::testing::HeldFile held(file("assistant.json"), tarvex::testing::HeldFile::Against::saves);
    // The error comes back before any reload, so the caller is not shown the defaults while the
    // key is still on disk.
    forgot = forget_assistant(protection());
  }
  ASSERT_FALSE(forgot.ok());
  EXPECT_TRUE(forgot.error().starts_with("assistant.json could not be removed: ")) << forgot.error();
  EXPECT_EQ(log(), "assistant: settings not forgotten: " + forgot.error() + "\n");
  EXPECT_EQ(contents("assistant.json"), before);
  EXPECT_EQ(loaded().api_key, k_stored_key);
  expect_status(assistant_status_of(loaded()), true, "m", "https://example.com/v1");
}

// A forget or a new key at each of a model change's reads of assistant.json
// in turn (its write among them): each is wholly before or after the change,
// so a removed or replaced key never comes back.
TEST_F(AssistantSettingsTest, AForgetOrANewKeyDuringAModelChangeIsNeverUndone) {
  struct Row {
    const char* second;
    std::function<void(KeyProtection&)> run;
    // What must be loaded once both have run. The change holds the settings lock during its reads,
    // so the second command takes effect after it: a forget leaves the defaults, and a new key
    // joins the model `m2` that the change wrote.
    AssistantSettings after;
  };
  const Row rows[] = {
      {"forget", [](KeyProtection& p) { (void)forget_assistant(p); }, default_assistant_settings()},
      {"new key", [](KeyProtection& p) { (void)configure_assistant(p, "", "", "sk-new"); },
       AssistantSettings{"https://example.com/v1", "m2", "sk-new"}},
  };
  for (const Row& row : rows) {
    // Has no end condition of its own: each round moves the second command one read further, until
    // the change makes fewer reads than that and the command does not run.
    for (std::size_t read = 1;; ++read) {
      SCOPED_TRACE(std::string(row.second) + " at read " + std::to_string(read));
      (void)configure("https://example.com/v1", "m", k_key);
      std::size_t runs = 0;
      {
        // Lives only around the one change, so the reads made by the save before it and by
        // `loaded` after it do not set off the second command.
        const testing::AtStateFileReads second(engine::StateFile::assistant_settings, [&] { row.run(protection()); },
                                               read);
        (void)configure("", "m2", "");
        runs = second.runs();
      }
      if (runs == 0) {
        // `read` is the first position never reached, so a change with two reads stops at 3.
        // Stopping at 1 would mean that the second command never ran and the loop had proved
        // nothing.
        EXPECT_GT(read, 2u) << "the change reads the file and writes it";
        break;
      }
      EXPECT_EQ(loaded(), row.after);
    }
  }
}

TEST(SealedKey, Base64RoundTripsAndRefusesMalformedText) {
  // Lengths 0 to 3 cover each way a three-byte group can end. The last string gives its length, 5,
  // because its first byte is zero and would otherwise end it.
  for (const std::string& bytes : {std::string(), std::string("a"), std::string("ab"), std::string("abc"),
                                  std::string("\0\xff\x10zz", 5)}) {
    EXPECT_EQ(base64_decode(base64_encode(bytes)), bytes);
  }
  // Four bytes make one full group, `YWJj`, and one byte left over, which gives `ZA` and two
  // padding signs.
  EXPECT_EQ(base64_encode("abcd"), "YWJjZA==");
  // A padding sign short, padding in the middle, a character outside the alphabet, and padding at
  // the start.
  for (const char* bad : {"YWJjZA=", "YW=jZA==", "YWJj*A==", "=WJj"}) EXPECT_FALSE(base64_decode(bad)) << bad;
}

TEST_F(AssistantSettingsTest, ProtectionRoundTripAndTamperedBytes) {
  const std::optional<std::string> sealed = protection().protect(k_stored_key);
  ASSERT_TRUE(sealed);
  EXPECT_EQ(sealed->find(k_stored_key), std::string::npos);
  EXPECT_EQ(protection().unprotect(*sealed), k_stored_key);
  std::string tampered = *sealed;
  // Flips a single bit in the middle; the protection has to notice it and answer nothing, not a
  // slightly different key.
  tampered[tampered.size() / 2] ^= 0x01;
  EXPECT_EQ(protection().unprotect(tampered), std::nullopt);
  // Empty input is refused too, not opened as an empty key.
  EXPECT_EQ(protection().unprotect(""), std::nullopt);
}

}  // namespace
}  // namespace tarvex::app

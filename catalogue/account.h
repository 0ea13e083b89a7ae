// Accounts of the systems catalogue: the key the catalogue issues once, the
// digest it keeps instead, and the request ids that make a change safe to
// send again. Every text here may come from a stranger: the readers bound
// what they take and answer nullopt rather than guess.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace px {

inline constexpr size_t kAccountSecretBytes = 32;
inline constexpr size_t kAccountDigestBytes = 32;

// What the user holds: the account's number and its secret. Written as
// "<account>-<64 hex digits>", so one text signs in on another computer.
struct AccountKey {
  int32_t account = 0;
  std::string secret;  // kAccountSecretBytes raw bytes
};
std::string FormatAccountKey(const AccountKey& key);
// Blanks around are ignored; anything else that is not the format is nullopt.
std::optional<AccountKey> ParseAccountKey(std::string_view text);

// Cryptographically random bytes. Throws Error when the system has none.
std::string RandomBytes(size_t count);
// HMAC-SHA-256 of the secret under the catalogue's own secret: a stolen
// store gives no key, and the key is random, so no slow hash is needed.
std::string AccountDigest(std::string_view storeSecret, std::string_view secret);
// Constant time for equal lengths; false for different ones.
bool SameDigest(std::string_view a, std::string_view b);

// A change's id: 32 hex digits, made by the client once per change and sent
// again unchanged when the change is retried.
std::string NewRequestId();
// 8..64 characters of letters, digits, "-" and "_".
bool ValidRequestId(std::string_view id);

// An e-mail address as the catalogue takes it at registration: one "@" with
// text on both sides, no blanks, controls or markup, at most 254 bytes.
bool PlausibleMail(std::string_view mail);

}  // namespace px

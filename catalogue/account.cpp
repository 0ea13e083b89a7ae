/*
 * Converts account keys between their number-and-secret form and the "<account>-<hex>" text, draws
 * random bytes from OpenSSL, and makes and compares the HMAC-SHA-256 digests kept in place of
 * secrets. It also makes and checks request ids and screens e-mail addresses. Each reader stops at
 * the first character outside its format and answers nullopt or false instead of correcting it.
 */
#include "catalogue/account.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include "core/errors.h"

namespace px {
namespace {

constexpr char kHex[] = "0123456789abcdef";

std::string Hex(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char c : bytes) {
    // High nibble first, so the byte 0xA5 becomes "a5".
    out += kHex[uint8_t(c) >> 4];
    out += kHex[uint8_t(c) & 15];
  }
  return out;
}

// Both cases are taken, so a key typed in capitals still parses; -1 marks any other character.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string FormatAccountKey(const AccountKey& key) { return std::to_string(key.account) + "-" + Hex(key.secret); }

std::optional<AccountKey> ParseAccountKey(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  const size_t dash = text.find('-');
  // At most ten digits of a positive 32-bit number, then the secret.
  if (dash == std::string_view::npos || dash == 0 || dash > 10 || text.size() != dash + 1 + 2 * kAccountSecretBytes)
    return std::nullopt;
  // Ten digits can reach 9999999999, beyond int32, so the number is summed in 64 bits and
  // range-checked afterwards: "2147483648" is refused below.
  int64_t account = 0;
  for (char c : text.substr(0, dash)) {
    if (c < '0' || c > '9') return std::nullopt;
    account = account * 10 + (c - '0');
  }
  // An all-zero account such as "0" or "000" is refused as well.
  if (account <= 0 || account > INT32_MAX) return std::nullopt;
  AccountKey key;
  key.account = int32_t(account);
  // The length check above leaves an even number of characters after the dash, so text[i + 1] is
  // always inside the text.
  for (size_t i = dash + 1; i < text.size(); i += 2) {
    const int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    key.secret += char(hi * 16 + lo);
  }
  return key;
}

std::string RandomBytes(size_t count) {
  std::string out(count, '\0');
  // A count of 0 skips RAND_bytes and returns an empty string.
  if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), int(count)) != 1)
    throw Error("Нет источника случайных чисел для ключа каталога");
  return out;
}

std::string AccountDigest(std::string_view storeSecret, std::string_view secret) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  // A failed HMAC call or a digest of any length but kAccountDigestBytes throws rather than
  // returning a short digest.
  if (!HMAC(EVP_sha256(), storeSecret.data(), int(storeSecret.size()),
            reinterpret_cast<const unsigned char*>(secret.data()), secret.size(), out, &size) ||
      size != kAccountDigestBytes)
    throw Error("Не удалось вычислить отпечаток ключа каталога");
  return std::string(reinterpret_cast<const char*>(out), size);
}

bool SameDigest(std::string_view a, std::string_view b) {
  // Lengths are compared first; for equal lengths CRYPTO_memcmp takes the same time wherever the
  // bytes differ.
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// 16 random bytes give 32 hex digits, inside ValidRequestId's 8..64.
std::string NewRequestId() { return Hex(RandomBytes(16)); }

bool ValidRequestId(std::string_view id) {
  if (id.size() < 8 || id.size() > 64) return false;
  for (char c : id)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_'))
      return false;
  return true;
}

bool PlausibleMail(std::string_view mail) {
  const size_t at = mail.find('@');
  // "@x" and "x@" are refused because both sides of the "@" must have text.
  if (mail.size() > 254 || at == std::string_view::npos || at == 0 || at + 1 == mail.size()) return false;
  if (mail.find('@', at + 1) != std::string_view::npos) return false;
  for (char c : mail)
    if (uint8_t(c) <= ' ' || c == 0x7f || c == '<' || c == '>' || c == ',' || c == ';' || c == '"') return false;
  return true;
}

}  // namespace px

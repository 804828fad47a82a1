/*
 * Turns a player's key into its SHA-256 digest, or nothing when the key is malformed or the
 * hashing fails.
 */
#include "server/PlayerKey.h"

#include <openssl/evp.h>

#include <cctype>

namespace Tilora::Server {

std::optional<std::string> HashPlayerKey(std::string_view key) {
  if (key.size() != 32) return std::nullopt;
  std::string lower(key);
  for (char& c : lower) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    // Lowered before hashing, so both spellings of a key are one player.
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(lower.data(), lower.size(), digest, &length, EVP_sha256(), nullptr) != 1) return std::nullopt;
  // The digest may contain zero bytes, hence the explicit length.
  return std::string(reinterpret_cast<const char*>(digest), length);
}

}  // namespace Tilora::Server

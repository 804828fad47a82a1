// A player's key: the 128 random bits the game made on first use, written as 32 hexadecimal
// digits. The server keeps only its SHA-256 (OpenSSL's libcrypto).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Tilora::Server {

// The key's 32 raw bytes of hash, or nothing when `key` is not 32 hexadecimal digits.
std::optional<std::string> HashPlayerKey(std::string_view key);

}  // namespace Tilora::Server

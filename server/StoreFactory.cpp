// OpenStore: the store a --db address names.
#include "server/PostgresStore.h"
#include "server/SqliteStore.h"

#include <stdexcept>

namespace Tilora::Server {

// Chooses the store by the address's prefix; the match must be at the very start.
std::unique_ptr<Store> OpenStore(const std::string& url, int connections) {
  if (url.rfind("sqlite:", 0) == 0) {
    // Skips the 7 characters of "sqlite:", so sqlite:/a/b.sqlite opens /a/b.sqlite.
    const std::string path = url.substr(7);
    if (path.empty()) throw std::runtime_error("sqlite: needs a file, as in sqlite:/var/lib/tilora/board.sqlite");
    return std::make_unique<SqliteStore>(path);
  }
  // PostgreSQL gets the whole URL, prefix included.
  if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0)
    return std::make_unique<PostgresStore>(url, connections);
  throw std::runtime_error("--db takes sqlite:PATH or postgresql://…");
}

}  // namespace Tilora::Server

// Entries by key, kept in the order their keys first came. Setting a key again replaces its
// entry where it stands, so a registration made twice (a second boot, a second set-up) never
// runs twice.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace Tilora::Engine {

template <class T>
class KeyedList {
 public:
  void Set(const std::string& key, T value) {
    for (auto& entry : m_entries)
      if (entry.first == key) {
        entry.second = std::move(value);
        return;
      }
    m_entries.emplace_back(key, std::move(value));
  }
  std::size_t size() const { return m_entries.size(); }
  auto begin() const { return m_entries.begin(); }
  auto end() const { return m_entries.end(); }

 private:
  std::vector<std::pair<std::string, T>> m_entries;
};

}  // namespace Tilora::Engine

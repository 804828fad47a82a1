#include "engine/assets/Settings.h"

#include "engine/assets/Resources.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <stdexcept>

namespace Tilora::Engine {

namespace {
unsigned long long g_generation = 0;  // of the resources the values were read from (0: never read)
std::map<std::string, double>& Numbers() {
  static std::map<std::string, double> n;
  return n;
}
std::map<std::string, std::string>& Values() {
  static std::map<std::string, std::string> v;
  if (g_generation != Resources::Generation()) {  // first use, other asset roots or a cleared cache
    g_generation = Resources::Generation();
    v.clear();
    Numbers().clear();
    auto file = Resources::FindRootFile("settings.json");
    if (!file) throw std::runtime_error("settings.json is missing from the assets");
    std::ifstream in(*file);
    auto j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object()) throw std::runtime_error("settings.json is not a JSON object");
    for (auto& [k, val] : j.items())
      if (val.is_string()) v[k] = val.get<std::string>();
      else if (val.is_number()) Numbers()[k] = val.get<double>();
  }
  return v;
}
}  // namespace

const std::string& Settings::Get(const std::string& key) {
  auto& v = Values();
  auto it = v.find(key);
  if (it == v.end()) throw std::runtime_error("settings.json has no \"" + key + "\"");
  return it->second;
}

double Settings::GetNumber(const std::string& key, double fallback) {
  Values();
  auto it = Numbers().find(key);
  return it == Numbers().end() ? fallback : it->second;
}

bool Settings::Has(const std::string& key) { return Values().count(key) > 0; }

void Settings::Reload() { g_generation = 0; }

}  // namespace Tilora::Engine

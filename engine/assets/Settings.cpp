#include "engine/assets/Settings.h"

#include "engine/assets/Resources.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>

namespace Tilora::Engine {

namespace {
unsigned long long g_generation = 0;  // of the resources the values were read from (0: never read)
std::string g_problem;                // why the file of that generation could not be used, if it could not
std::map<std::string, double>& Numbers() {
  static std::map<std::string, double> n;
  return n;
}
// Why the settings file cannot be used, or nothing when it can; fills the maps.
std::string Read(std::map<std::string, std::string>& v) {
  auto file = Resources::FindRootFile("settings.json");
  if (!file) return "settings.json is missing from the assets";
  std::ifstream in(*file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) return "settings.json cannot be read";
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) return "settings.json is empty";
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded()) return "settings.json is not valid JSON";
  if (!j.is_object()) return "settings.json is not a JSON object";
  for (auto& [k, val] : j.items())
    if (val.is_string()) v[k] = val.get<std::string>();
    else if (val.is_number()) Numbers()[k] = val.get<double>();
  return {};
}
// The values of the file; throws saying what is wrong with it, every time it is asked (not only
// the first).
std::map<std::string, std::string>& Values() {
  static std::map<std::string, std::string> v;
  if (g_generation != Resources::Generation()) {  // first use, other asset roots or a cleared cache
    g_generation = Resources::Generation();
    v.clear();
    Numbers().clear();
    g_problem = Read(v);
  }
  if (!g_problem.empty()) throw std::runtime_error(g_problem);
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


void Settings::Reload() { g_generation = 0; }

}  // namespace Tilora::Engine

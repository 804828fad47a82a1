/*
 * Owns the single provider in use, creating the offline one on first access if none is installed.
 */
#include "engine/platform/AdsSdk.h"

#include "engine/platform/AdsSdkOffline.h"

namespace Tilora::Engine {

namespace {
std::unique_ptr<AdsSdk>& Provider() {
  static std::unique_ptr<AdsSdk> p;
  return p;
}
}  // namespace

AdsSdk& AdsSdk::Instance() {
  auto& p = Provider();
  if (!p) p = std::make_unique<AdsSdkOffline>();
  return *p;
}

// Destroys the previous provider, so references from Instance() end here.
void AdsSdk::Install(std::unique_ptr<AdsSdk> provider) { Provider() = std::move(provider); }

}  // namespace Tilora::Engine

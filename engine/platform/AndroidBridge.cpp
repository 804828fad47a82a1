/*
 * Builds and checks the addresses the bridge hands out, and carries out its calls on every
 * platform but Android. The validators work from the inside out: IsHttpsAddress relies on
 * IsPlainHost, which splits a host into labels, and StorePageUrl returns an address only when host
 * and package both pass. Share stores its request in one process-wide slot, which lastShare reads
 * and Reset empties, before it touches the clipboard or the browser.
 */
#include "engine/platform/AndroidBridge.h"

#include "engine/assets/Settings.h"
#include "engine/platform/Application.h"
#include "engine/platform/Toast.h"

#ifndef __ANDROID__
#include <nlohmann/json.hpp>
#ifdef __EMSCRIPTEN__
#include "engine/platform/WebPage.h"
#endif

#include <SDL.h>
#endif

namespace Tilora::Engine {

namespace {
// A function-local static is created on first use, so it does not depend on the initialisation
// order of other files.
std::optional<AndroidBridge::ShareRequest>& LastShare() {
  static std::optional<AndroidBridge::ShareRequest> s;
  return s;
}

bool IsAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Letters, digits and inner hyphens, 1 to 63 long.
bool IsLabel(const std::string& s) {
  if (s.empty() || s.size() > 63 || s.front() == '-' || s.back() == '-') return false;
  for (char c : s)
    if (!IsAlnum(c) && c != '-') return false;
  return true;
}
}  // namespace

bool AndroidBridge::IsPlainHost(const std::string& hostAndPort) {
  std::string host = hostAndPort;
  // Splits at the first colon, so a second one lands in the port and fails the digit test.
  // "a.b:80" gives the port "80" and the host "a.b".
  if (auto colon = hostAndPort.find(':'); colon != std::string::npos) {
    std::string port = hostAndPort.substr(colon + 1);
    if (port.empty() || port.size() > 5) return false;
    for (char c : port)
      if (c < '0' || c > '9') return false;
    host = hostAndPort.substr(0, colon);
  }
  if (host.empty() || host.size() > 253) return false;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = host.find('.', start);
    // Each piece between dots must be a label. "a..b", ".a" and "a." all fail because one piece is
    // empty.
    if (!IsLabel(host.substr(start, dot == std::string::npos ? std::string::npos : dot - start))) return false;
    if (dot == std::string::npos) return true;
    start = dot + 1;
  }
}

bool AndroidBridge::IsPackageName(const std::string& name) {
  // Java package segments: a letter first, then letters, digits or underscores.
  if (name.empty() || name.size() > 255) return false;
  // True at the start and after each dot, while a segment still lacks its first letter. "a.b1"
  // passes, "a..b" and "a.1b" fail inside the loop, and "a." fails at the final return. A single
  // segment without a dot is accepted.
  bool segmentStart = true;
  for (char c : name) {
    if (c == '.') {
      if (segmentStart) return false;
      segmentStart = true;
      continue;
    }
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (segmentStart && !letter) return false;
    if (!letter && !(c >= '0' && c <= '9') && c != '_') return false;
    segmentStart = false;
  }
  return !segmentStart;
}

bool AndroidBridge::IsHttpsAddress(const std::string& url) {
  const std::string scheme = "https://";
  if (!url.starts_with(scheme)) return false;
  for (unsigned char c : url)
    if (c <= 0x20 || c >= 0x7F || c == '"' || c == '\'' || c == '\\' || c == '<' || c == '>' || c == '`') return false;
  // The host ends at the first slash, question mark or hash, or at the end of the string. A user
  // part would stay inside this piece, where its @ fails the label or port test.
  std::size_t end = url.find_first_of("/?#", scheme.size());
  return IsPlainHost(url.substr(scheme.size(), end == std::string::npos ? std::string::npos : end - scheme.size()));
}

std::optional<std::string> AndroidBridge::StorePageUrl() {
  const std::string& host = Settings::Get("storeHost");
  std::string package = PackageName();
  // The characters these two checks let through need no escaping, so the parts can be joined as
  // they are.
  if (!IsPlainHost(host) || !IsPackageName(package)) return std::nullopt;
  return "https://" + host + STORE_DETAILS_PATH + "?id=" + package;
}

const std::optional<AndroidBridge::ShareRequest>& AndroidBridge::lastShare() { return LastShare(); }

std::optional<std::string> AndroidBridge::PageAddress() {
#ifdef __EMSCRIPTEN__
  return WebPage::Address();
#else
  return std::nullopt;
#endif
}

void AndroidBridge::RecordShare(const ShareRequest& request) { LastShare() = request; }

void AndroidBridge::Reset() { LastShare().reset(); }

#ifndef __ANDROID__

std::string AndroidBridge::PackageName() { return Settings::Get("packageName"); }

void AndroidBridge::Share(const ShareRequest& request) {
  // Recorded first, so the driver sees the request whatever happens to the clipboard or the share
  // sheet.
  RecordShare(request);
#ifdef __EMSCRIPTEN__
  // The page: the Web Share sheet, else the clipboard; its toast comes when the browser answers.
  if (!Application::isHeadless()) return WebPage::Share(request.subject, request.text, request.copiedMessage);
#endif
  // Headless runs never touch the clipboard; they only record the request.
  bool copied = Application::isHeadless() || SDL_SetClipboardText(request.text.c_str()) == 0;
  const std::string done = request.copiedMessage.empty() ? COPIED_MESSAGE : request.copiedMessage;
  Toast::ShowShort(copied ? done : COPY_FAILED_MESSAGE);
}

void AndroidBridge::OpenAppStoreMarket() {
  // When the settings give no valid address, nothing opens.
  if (auto url = StorePageUrl()) Application::OpenURL(*url);
}

void AndroidBridge::ShowShortToast(const std::string& message) { Toast::ShowShort(message); }

void AndroidBridge::ShowLongToast(const std::string& message) { Toast::ShowLong(message); }

#endif

}  // namespace Tilora::Engine

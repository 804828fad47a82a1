/*
 * Looks each ad identifier up in the settings by its key on every call. Nothing is cached here,
 * and callers get a reference rather than a copy of their own.
 */
#include "game/common/GameConfig.h"

#include "engine/assets/Settings.h"

using Tilora::Engine::Settings;

const std::string& GameConfig::APP_ID_ADS_ANDROID() { return Settings::Get("adsAppId"); }
const std::string& GameConfig::BANNER_UNIT_ANDROID() { return Settings::Get("adsBannerUnit"); }
const std::string& GameConfig::INTERSTITIAL_UNIT_ANDROID() { return Settings::Get("adsInterstitialUnit"); }
const std::string& GameConfig::REWARDED_VIDEO_UNIT_ANDROID() { return Settings::Get("adsRewardedVideoUnit"); }
const std::string& GameConfig::NATIVE_ADS_UNIT_ANDROID() { return Settings::Get("adsNativeUnit"); }

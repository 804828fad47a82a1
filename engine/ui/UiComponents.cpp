/*
 * Binds each ui class to the string key it is registered under, then gives the renderer two static
 * FocusNavigator functions, passed uncalled, so that registering draws nothing by itself.
 */
#include "engine/ui/UiComponents.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FocusNavigator.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Tilora::Engine {

void RegisterUiComponents() {
  ComponentRegistry::Register<Canvas>("Canvas");
  ComponentRegistry::Register<RectTransform>("RectTransform");
  ComponentRegistry::Register<Image>("Image");
  ComponentRegistry::Register<Text>("Text");
  ComponentRegistry::Register<Button>("Button");
  Renderer::DrawOnTop(FocusNavigator::Draw, FocusNavigator::RingShown);
}

}  // namespace Tilora::Engine

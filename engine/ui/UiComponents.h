// Registers the ui's component types ("Canvas", "RectTransform", "Image", "Text", "Button") with
// the template registry, and has the renderer draw the keyboard focus ring over every frame.
#pragma once

namespace Tilora::Engine {
void RegisterUiComponents();
}
